#pragma once

#include "charging/TicketTemplate.h"

#include <QDialog>

class Prompter;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class DesignerItem;

// The ticket template designer ("自定义小票格式"): the template's objects on
// the page, to drag and to edit; the variables the ticket offers, to insert; a
// live preview filled with sample values; "保存" writes the file back.
class TicketDesigner : public QDialog
{
    Q_OBJECT
public:
    TicketDesigner(const QString &path, TicketTemplate ticket, Prompter &prompter, QWidget *parent = nullptr);
    ~TicketDesigner() override;

    const TicketTemplate &ticket() const { return m_ticket; }
    QString path() const { return m_path; }

    // The variables a template of that file name is filled with.
    static QStringList variablesFor(const QString &path);
    // What the preview fills them with.
    static TicketPrinter::Variables sampleValues();
    static QString windowCaption(); // the caption before the file name

    // The designer's operations, as its buttons run them.
    void addText(const QString &text = QStringLiteral("文本"));
    void addLine();
    void removeSelected();
    void insertVariable(const QString &name);
    void selectItem(int index); // -1: none
    int selectedItem() const;
    bool save(); // false when the file could not be written (the operator was told)

    // The preview as last drawn.
    QImage preview() const;

private:
    void buildWidgets();
    void rebuildScene();
    void showProperties();
    void propertiesEdited();
    void itemMoved(int index, const QPointF &topLeftMm);
    void refreshPreview();

    QString m_path;
    TicketTemplate m_ticket;
    Prompter &m_prompter;
    bool m_showingProperties = false;
    QImage m_preview;

    QGraphicsScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    QList<DesignerItem *> m_items;
    QListWidget *m_palette = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QDoubleSpinBox *m_x = nullptr;
    QDoubleSpinBox *m_y = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QCheckBox *m_bold = nullptr;
    QComboBox *m_align = nullptr;
    QDoubleSpinBox *m_pageHeight = nullptr;
    QCheckBox *m_printDialog = nullptr;
    QLabel *m_previewLabel = nullptr;
    QLabel *m_status = nullptr;

    friend class DesignerItem;
};
