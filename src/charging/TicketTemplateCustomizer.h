#pragma once

#include <QString>

class ShellContext;
class QWidget;

// "自定义小票格式" in the main window's menu: administrators choose a template
// file beside the program and edit it in the designer, which saves it back.
namespace TicketTemplateCustomizer {

QString fileDialogTitle(); // "请选择需要编辑的单据报表文件"

void customize(ShellContext &context, QWidget *parent);

} // namespace TicketTemplateCustomizer
