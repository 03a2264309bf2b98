/*
 * Runs the template menu command: only an administrator gets the file dialog, and the chosen file
 * goes to edit. edit loads the template and shows it modally in the designer, and it can also be
 * called directly with a path. Saving is left to the designer.
 */
#include "charging/TicketTemplateCustomizer.h"

#include "charging/TicketDesigner.h"
#include "common/Prompter.h"
#include "data/AppConfig.h"
#include "shell/ShellContext.h"

#include <QFileDialog>

namespace TicketTemplateCustomizer {

QString fileDialogTitle()
{
    return QStringLiteral("请选择需要编辑的单据报表文件");
}

std::unique_ptr<QFileDialog> fileDialog(QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, fileDialogTitle(), AppConfig::programDir());
    dialog->setObjectName(QStringLiteral("templateFileDialog"));
    // Qt's own dialog everywhere, so that it looks and answers the same on every station.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Only one file that already exists can be chosen.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("*.fr3 (*.fr3)"));
    return dialog;
}

void customize(ShellContext &context, QWidget *parent)
{
    // Anyone else gets only the refusal message; no dialog opens.
    if (!context.session().isAdministrator()) {
        context.prompter().inform(Session::noPermissionMessage());
        return;
    }
    const std::unique_ptr<QFileDialog> dialog = fileDialog(parent);
    // Cancelling, or accepting with no selection, does nothing.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    edit(context, dialog->selectedFiles().first(), parent);
}

void edit(ShellContext &context, const QString &path, QWidget *parent)
{
    Prompter &prompter = context.prompter();
    std::optional<TicketTemplate> ticket;
    try {
        ticket = TicketTemplate::load(path);
    } catch (const PrintError &error) {
        // Opening a file we cannot read would save an empty page over it.
        prompter.warn(error.message());
        return;
    }
    Prompter::AskingWindow asking(prompter, parent);
    // A file that has disappeared since it was chosen loads as nullopt, so the designer opens on
    // the default empty 80 × 100 mm page.
    TicketDesigner designer(path, ticket.value_or(TicketTemplate()), prompter, parent);
    // Blocks until the designer closes, and its result is not used.
    designer.exec();
}

} // namespace TicketTemplateCustomizer
