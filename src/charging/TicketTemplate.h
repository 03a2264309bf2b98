#pragma once

#include "common/TicketPrinter.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// A ticket template: a page of text objects and rules, measured in millimetres,
// stored as a small XML file beside the program ("登记小票.fr3" and its siblings):
//
//   <ticket width="80" height="100" print-dialog="no">
//     <text x="2" y="2" width="76" height="7" size="12" bold="yes" align="center">进场登记信息</text>
//     <line x="2" y="10" width="76"/>
//     <text x="2" y="12" width="76" height="5" size="9">车牌号：[车牌号]</text>
//   </ticket>
//
// A text object's content names the ticket's variables in square brackets; a
// name the ticket does not offer is printed as nothing. Text that does not fit
// its width wraps within the object's height. `print-dialog` "yes" asks for the
// printer before printing; a ticket printed in passing never asks.
struct TicketTemplate
{
    struct Item
    {
        enum class Kind
        {
            Text,
            Line
        };
        Kind kind = Kind::Text;
        QRectF mm; // position and size; a line is drawn along the top edge
        QString text;
        qreal pointSize = 9;
        bool bold = false;
        Qt::Alignment align = Qt::AlignLeft;
    };

    qreal widthMm = 80; // 80 mm receipt paper
    qreal heightMm = 100;
    bool printDialog = false;
    QList<Item> items;

    // Throws PrintError naming the file when it cannot be read or is not a
    // template. A file that is not there is nullopt: nothing to print.
    static std::optional<TicketTemplate> load(const QString &path);
    static TicketTemplate parse(const QByteArray &xml); // throws PrintError
    QByteArray toXml() const;
    void save(const QString &path) const; // throws PrintError

    // `text` with every [name] the variables know replaced by its value; other
    // bracketed names become empty.
    static QString fill(const QString &text, const TicketPrinter::Variables &variables);
    // The bracketed names in `text`, in order.
    static QStringList namesIn(const QString &text);

    // Where a template named `file` lives: the program's folder.
    static QString pathOf(const QString &file);
};
