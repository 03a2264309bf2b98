#pragma once

#include <QString>

#include <memory>

class ShellContext;
class QFileDialog;
class QWidget;

// "自定义小票格式" in the main window's menu: administrators choose a template
// file beside the program and edit it in the designer, which saves it back.
namespace TicketTemplateCustomizer {

QString fileDialogTitle(); // "请选择需要编辑的单据报表文件"

void customize(ShellContext &context, QWidget *parent);

// The two halves of customize(): the dialog the file is chosen in, and the
// designer opened on the chosen file.
std::unique_ptr<QFileDialog> fileDialog(QWidget *parent);
void edit(ShellContext &context, const QString &path, QWidget *parent);

} // namespace TicketTemplateCustomizer
