#pragma once

#include "common/DeviceTicketPrinter.h"

// The station's printer for tests: lines go to the port for real (a file in the
// test's folder), templates are recorded with what they were filled with.
class RecordingTicketPrinter final : public DeviceTicketPrinter
{
public:
    struct TemplateCall
    {
        QString file;
        Variables variables;
        bool preview = false;
        PrintDialog dialog = PrintDialog::AsTemplate;

        QString value(const QString &name) const
        {
            for (const auto &[known, text] : variables) {
                if (known == name)
                    return text;
            }
            return QStringLiteral("<none>");
        }
    };

    void printTemplate(const QString &file, const Variables &variables, PrintDialog dialog) override
    {
        calls.append({file, variables, false, dialog});
    }
    void previewTemplate(const QString &file, const Variables &variables) override
    {
        calls.append({file, variables, true, PrintDialog::AsTemplate});
    }

    QList<TemplateCall> calls;
};
