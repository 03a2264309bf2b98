/*
 * A dialog for editing one ticket template: a page of draggable objects on a graphics scene, a
 * panel of boxes for the selected object, a palette of variable names, and a preview filled with
 * sample values. m_ticket is the only copy being edited; each DesignerItem holds just an index
 * into m_ticket.items, so every add or remove rebuilds the whole scene to keep the indices in
 * line. Edits go from the boxes or a drag into m_ticket, back to the page items through sync(),
 * and on to refreshPreview(). The flags m_showingProperties and m_syncing stop those writes from
 * echoing back when code, not the user, changes a box or a position.
 */
#include "charging/TicketDesigner.h"

#include "charging/ChargeTicket.h"
#include "charging/EntryTicket.h"
#include "charging/ReleaseForm.h"
#include "charging/SettlementTicket.h"
#include "charging/TicketRenderer.h"
#include "common/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyleOptionGraphicsItem>
#include <QVBoxLayout>

namespace {

// The page on screen: four pixels to the millimetre.
constexpr qreal PxPerMm = 4;
// The side preview's resolution: at 120 dpi a millimetre is about 4.7 pixels, a little larger than
// on the editing page.
constexpr qreal PreviewDpi = 120;

// Only the names are kept, in their order; the ticket classes are called with empty values just to
// learn which names they fill.
QStringList namesOf(const TicketPrinter::Variables &variables)
{
    QStringList names;
    for (const auto &pair : variables)
        names.append(pair.first);
    return names;
}

} // namespace

// One template object on the designer's page: dragged with the mouse, it moves
// the object in the template.
class DesignerItem : public QGraphicsRectItem
{
public:
    // ItemSendsGeometryChanges is what makes itemChange() receive position changes; sync() places
    // the item from the template before it joins the scene.
    DesignerItem(TicketDesigner &designer, int index)
        : m_designer(designer)
        , m_index(index)
    {
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
        setCursor(Qt::SizeAllCursor);
        sync();
    }

    int index() const { return m_index; }

    // Takes the object's place and size from the template.
    void sync()
    {
        const TicketTemplate::Item &item = m_designer.m_ticket.items.at(m_index);
        // A line has no height of its own and is given 1 mm; with the 4 px floor, every object
        // keeps a strip at least 4 px tall to grab.
        const qreal height = item.kind == TicketTemplate::Item::Kind::Line ? 1.0 : item.mm.height();
        // Without the flag, setPos would report through itemChange and write the same place back
        // into the template as though dragged.
        m_syncing = true;
        setRect(0, 0, item.mm.width() * PxPerMm, std::max<qreal>(height * PxPerMm, 4));
        setPos(item.mm.x() * PxPerMm, item.mm.y() * PxPerMm);
        m_syncing = false;
        update();
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const TicketTemplate::Item &item = m_designer.m_ticket.items.at(m_index);
        painter->save();
        if (item.kind == TicketTemplate::Item::Kind::Line) {
            painter->setPen(QPen(Qt::black, 1));
            painter->drawLine(rect().topLeft(), rect().topRight());
        } else {
            QFont font = painter->font();
            // Points to pixels on a page of 4 px per mm: 9 pt gives 9 × 4 × 25.4 / 72 ≈ 12.7, so
            // 13 px; never below 1 px.
            font.setPixelSize(std::max(1, qRound(item.pointSize * PxPerMm * 25.4 / 72.0)));
            font.setBold(item.bold);
            painter->setFont(font);
            painter->setPen(Qt::black);
            // The object's own horizontal alignment is kept, always from the top and wrapped
            // inside the object's box.
            painter->drawText(rect(), int(item.align | Qt::AlignTop) | Qt::TextWordWrap, item.text);
        }
        // Width 0 is a cosmetic pen, one pixel at any zoom; the frame is blue and solid when
        // selected, grey and dotted otherwise.
        painter->setPen(QPen(isSelected() ? QColor(Qt::blue) : QColor(Qt::gray), 0,
                             isSelected() ? Qt::SolidLine : Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect());
        painter->restore();
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        // Only a drag reaches itemMoved; moves made by sync() are skipped. Pixels become
        // millimetres: 50 px is 12.5 mm.
        if (change == ItemPositionHasChanged && !m_syncing) {
            const QPointF at = value.toPointF();
            m_designer.itemMoved(m_index, QPointF(at.x() / PxPerMm, at.y() / PxPerMm));
        }
        return QGraphicsRectItem::itemChange(change, value);
    }

private:
    TicketDesigner &m_designer;
    const int m_index;
    bool m_syncing = false;
};

TicketDesigner::TicketDesigner(const QString &path, TicketTemplate ticket, Prompter &prompter,
                               QWidget *parent)
    : QDialog(parent)
    , m_path(path)
    , m_ticket(std::move(ticket))
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("TicketDesigner"));
    setWindowTitle(windowCaption() + QStringLiteral(" - ") + QFileInfo(path).fileName());
    // The boxes report their first values while they are built.
    m_showingProperties = true;
    buildWidgets();
    m_showingProperties = false;
    // With nothing selected yet, showProperties disables the object boxes; refreshPreview then
    // draws the template as loaded.
    rebuildScene();
    showProperties();
    refreshPreview();
}

TicketDesigner::~TicketDesigner() = default;

QString TicketDesigner::windowCaption()
{
    return QStringLiteral("自定义小票格式");
}

QStringList TicketDesigner::variablesFor(const QString &path)
{
    // Only the file name counts, so a template is recognised in any folder.
    const QString name = QFileInfo(path).fileName();
    const QString op = QStringLiteral("操作员");
    // Empty values suffice, since only the names are kept.
    if (name == EntryTicket::templateFile())
        return namesOf(EntryTicket::variables({}, op));
    if (name == SettlementTicket::templateFile())
        return namesOf(SettlementTicket::variables({}));
    // Any other file is filled from the release page, as a charge ticket.
    return namesOf(ChargeTicket::variables({}, {}, op, {}));
}

// Made-up values used only by the designer's preview, so a layout can be judged with text of a
// realistic length.
TicketPrinter::Variables TicketDesigner::sampleValues()
{
    return {
        {QStringLiteral("流水号"), QStringLiteral("000123")},
        {QStringLiteral("卡号"), QStringLiteral("0012345678")},
        {QStringLiteral("车牌号"), QStringLiteral("京A12345")},
        {QStringLiteral("车辆类型"), QStringLiteral("小车")},
        {QStringLiteral("车主姓名"), QStringLiteral("张三")},
        {QStringLiteral("车属单位"), QStringLiteral("临时车辆")},
        {QStringLiteral("车主证件"), QStringLiteral("110101199001011234")},
        {QStringLiteral("车位信息"), QStringLiteral("A-018")},
        {QStringLiteral("车主电话"), QStringLiteral("13800000000")},
        {QStringLiteral("操作员"), QStringLiteral("admin")},
        {QStringLiteral("进入时间"), QStringLiteral("2024-05-03 08:00:00")},
        {QStringLiteral("离开时间"), QStringLiteral("2024-05-03 11:20:00")},
        {QStringLiteral("备注"), QStringLiteral("无")},
        {QStringLiteral("时长"), QStringLiteral("3")},
        {QStringLiteral("天数"), QStringLiteral("1")},
        {QStringLiteral("日价"), QStringLiteral("30")},
        {QStringLiteral("时价"), QStringLiteral("5")},
        {QStringLiteral("免收"), QStringLiteral("0")},
        {QStringLiteral("应收总额"), QStringLiteral("15")},
        {QStringLiteral("实收总额"), QStringLiteral("15")},
        {QStringLiteral("自定义费"), QStringLiteral("0")},
        {ChargeTicket::explanationVariable(),
         QStringLiteral("按小时计算：3小时×5元=15元\n已超过免费停留15分钟")},
        {QStringLiteral("上班时间"), QStringLiteral("2024-05-03 08:00:00")},
        {QStringLiteral("下班时间"), QStringLiteral("2024-05-03 18:00:00")},
        {QStringLiteral("收费次数"), QString()},
        {QStringLiteral("收费总额"), QStringLiteral("1280")},
    };
}

void TicketDesigner::buildWidgets()
{
    // The scene and every widget are children of the dialog, which deletes them with it.
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setObjectName(QStringLiteral("designerPage"));
    m_view->setBackgroundBrush(QColor(0xd0, 0xd0, 0xd0));
    // Room for the whole paper width at 4 px per mm, plus a margin.
    m_view->setMinimumWidth(int(m_ticket.widthMm * PxPerMm) + 40);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TicketDesigner::showProperties);

    m_palette = new QListWidget(this);
    m_palette->setObjectName(QStringLiteral("variablePalette"));
    m_palette->addItems(variablesFor(m_path));
    m_palette->setToolTip(QStringLiteral("双击插入变量"));
    connect(m_palette, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertVariable(item->text()); });

    // Every number box reports to propertiesEdited, which reads all the boxes at once, so it does
    // not matter which one changed.
    auto spin = [this](const char *name, double max, double step) {
        auto *box = new QDoubleSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, max);
        box->setDecimals(1);
        box->setSingleStep(step);
        connect(box, &QDoubleSpinBox::valueChanged, this, &TicketDesigner::propertiesEdited);
        return box;
    };
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("itemText"));
    m_text->setMaximumHeight(70);
    connect(m_text, &QPlainTextEdit::textChanged, this, &TicketDesigner::propertiesEdited);
    m_x = spin("itemX", 1000, 0.5);
    m_y = spin("itemY", 1000, 0.5);
    m_width = spin("itemWidth", 1000, 0.5);
    m_height = spin("itemHeight", 1000, 0.5);
    m_size = spin("itemSize", 72, 0.5);
    // Font sizes run from 4 to 72 points.
    m_size->setMinimum(4);
    m_bold = new QCheckBox(QStringLiteral("粗体"), this);
    m_bold->setObjectName(QStringLiteral("itemBold"));
    connect(m_bold, &QCheckBox::toggled, this, &TicketDesigner::propertiesEdited);
    m_align = new QComboBox(this);
    m_align->setObjectName(QStringLiteral("itemAlign"));
    m_align->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    connect(m_align, &QComboBox::currentIndexChanged, this, &TicketDesigner::propertiesEdited);

    auto *object = new QGroupBox(QStringLiteral("对象"), this);
    auto *form = new QFormLayout(object);
    form->addRow(QStringLiteral("内容："), m_text);
    auto *place = new QHBoxLayout;
    place->addWidget(new QLabel(QStringLiteral("左"), this));
    place->addWidget(m_x);
    place->addWidget(new QLabel(QStringLiteral("上"), this));
    place->addWidget(m_y);
    form->addRow(QStringLiteral("位置(毫米)："), place);
    auto *size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("宽"), this));
    size->addWidget(m_width);
    size->addWidget(new QLabel(QStringLiteral("高"), this));
    size->addWidget(m_height);
    form->addRow(QStringLiteral("大小(毫米)："), size);
    auto *font = new QHBoxLayout;
    font->addWidget(m_size);
    font->addWidget(m_bold);
    font->addWidget(m_align);
    form->addRow(QStringLiteral("字号："), font);

    auto *page = new QGroupBox(QStringLiteral("纸张"), this);
    auto *pageForm = new QFormLayout(page);
    m_pageHeight = spin("pageHeight", 2000, 1);
    // Only the height can be edited; the width is fixed by the template and shown in the label.
    m_pageHeight->setMinimum(10);
    // This setValue, like setChecked below, fires propertiesEdited, which the constructor's flag
    // makes return at once.
    m_pageHeight->setValue(m_ticket.heightMm);
    pageForm->addRow(QStringLiteral("宽 %1 毫米，高(毫米)：").arg(m_ticket.widthMm), m_pageHeight);
    m_printDialog = new QCheckBox(QStringLiteral("打印前选择打印机"), this);
    m_printDialog->setObjectName(QStringLiteral("pagePrintDialog"));
    m_printDialog->setChecked(m_ticket.printDialog);
    connect(m_printDialog, &QCheckBox::toggled, this, &TicketDesigner::propertiesEdited);
    pageForm->addRow(m_printDialog);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the dialog's default, so Return in a box does not press Save or Close.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *addTextButton = button("addText", QStringLiteral("添加文本"));
    QPushButton *addLineButton = button("addLine", QStringLiteral("添加横线"));
    QPushButton *removeButton = button("removeItem", QStringLiteral("删除"));
    QPushButton *saveButton = button("save", QStringLiteral("保存"));
    QPushButton *closeButton = button("close", QStringLiteral("关闭"));
    // A lambda, because addText takes a text and not the bool that clicked carries.
    connect(addTextButton, &QPushButton::clicked, this, [this] { addText(); });
    connect(addLineButton, &QPushButton::clicked, this, &TicketDesigner::addLine);
    connect(removeButton, &QPushButton::clicked, this, &TicketDesigner::removeSelected);
    connect(saveButton, &QPushButton::clicked, this, &TicketDesigner::save);
    // Closing rejects the dialog without saving, so unsaved edits are dropped.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addTextButton);
    buttons->addWidget(addLineButton);
    buttons->addWidget(removeButton);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);

    m_previewLabel = new QLabel(this);
    m_previewLabel->setObjectName(QStringLiteral("designerPreview"));
    m_previewLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto *previewScroll = new QScrollArea(this);
    previewScroll->setWidget(m_previewLabel);
    previewScroll->setWidgetResizable(true);
    auto *previewBox = new QGroupBox(QStringLiteral("预览（示例数据）"), this);
    auto *previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(previewScroll);

    auto *paletteBox = new QGroupBox(QStringLiteral("变量"), this);
    auto *paletteLayout = new QVBoxLayout(paletteBox);
    paletteLayout->addWidget(m_palette);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("designerStatus"));
    m_status->setWordWrap(true);

    auto *side = new QVBoxLayout;
    side->addWidget(object);
    side->addWidget(page);
    side->addWidget(paletteBox, 1);
    auto *columns = new QHBoxLayout;
    // The page, the panel and the preview share the width equally.
    columns->addWidget(m_view, 2);
    columns->addLayout(side, 2);
    columns->addWidget(previewBox, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(1180, 720);
}

void TicketDesigner::rebuildScene()
{
    // clear() deletes the scene's items, so the list of pointers to them is emptied first.
    m_items.clear();
    {
        // Removing a selected object would report a selection of objects already gone.
        const QSignalBlocker quiet(m_scene);
        m_scene->clear();
    }
    // The paper, at the template's size; z −1 keeps it under every object, and it is not
    // selectable, so selectedItem never meets it.
    auto *paper = m_scene->addRect(0, 0, m_ticket.widthMm * PxPerMm, m_ticket.heightMm * PxPerMm,
                                   QPen(Qt::darkGray), QBrush(Qt::white));
    paper->setZValue(-1);
    // Item i stands for m_ticket.items[i]; rebuilding after each add or remove is what keeps that
    // true.
    for (int i = 0; i < m_ticket.items.size(); ++i) {
        auto *item = new DesignerItem(*this, i);
        m_scene->addItem(item);
        m_items.append(item);
    }
    // A 10 px (2.5 mm) margin round the paper.
    m_scene->setSceneRect(
        QRectF(-10, -10, m_ticket.widthMm * PxPerMm + 20, m_ticket.heightMm * PxPerMm + 20));
}

int TicketDesigner::selectedItem() const
{
    // With several objects selected, only the first the scene lists counts; none gives −1.
    for (QGraphicsItem *item : m_scene->selectedItems()) {
        if (const auto *object = dynamic_cast<const DesignerItem *>(item))
            return object->index();
    }
    return -1;
}

void TicketDesigner::selectItem(int index)
{
    // An index out of range, −1 included, just leaves the selection empty; either way
    // selectionChanged brings showProperties up to date.
    m_scene->clearSelection();
    if (index >= 0 && index < m_items.size())
        m_items.at(index)->setSelected(true);
}

void TicketDesigner::showProperties()
{
    const int index = selectedItem();
    const bool any = index >= 0;
    const bool text = any && m_ticket.items.at(index).kind == TicketTemplate::Item::Kind::Text;
    // Filling the boxes below fires propertiesEdited; the flag makes it ignore them.
    m_showingProperties = true;
    // Place and width apply to any object; text, height, size, bold and alignment only to text, so
    // a line leaves them disabled.
    for (QWidget *w :
         {static_cast<QWidget *>(m_x), static_cast<QWidget *>(m_y), static_cast<QWidget *>(m_width)})
        w->setEnabled(any);
    for (QWidget *w :
         {static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_height), static_cast<QWidget *>(m_size),
          static_cast<QWidget *>(m_bold), static_cast<QWidget *>(m_align)})
        w->setEnabled(text);
    if (any) {
        const TicketTemplate::Item &item = m_ticket.items.at(index);
        m_text->setPlainText(item.text);
        m_x->setValue(item.mm.x());
        m_y->setValue(item.mm.y());
        m_width->setValue(item.mm.width());
        m_height->setValue(item.mm.height());
        m_size->setValue(item.pointSize);
        m_bold->setChecked(item.bold);
        // Alignment to the list's index: centred 1, right 2, anything else 0 (left).
        m_align->setCurrentIndex(item.align & Qt::AlignHCenter ? 1 : item.align & Qt::AlignRight ? 2 : 0);
    } else {
        // With nothing selected only the text is cleared; the disabled number boxes keep their
        // last values.
        m_text->clear();
    }
    m_showingProperties = false;
}

void TicketDesigner::propertiesEdited()
{
    if (m_showingProperties)
        return;
    // Page settings are written whatever is selected, even nothing.
    m_ticket.printDialog = m_printDialog->isChecked();
    const int index = selectedItem();
    // A new page height redraws the paper, which rebuilds every item and drops the selection;
    // selecting the same index again restores it and refills the boxes from the template.
    if (m_ticket.heightMm != m_pageHeight->value()) {
        m_ticket.heightMm = m_pageHeight->value();
        rebuildScene();
        selectItem(index);
    }
    if (index >= 0) {
        TicketTemplate::Item &item = m_ticket.items[index];
        // For a line the height box is disabled but still holds the height showProperties gave it,
        // so that height is kept.
        item.mm = QRectF(m_x->value(), m_y->value(), m_width->value(), m_height->value());
        if (item.kind == TicketTemplate::Item::Kind::Text) {
            item.text = m_text->toPlainText();
            item.pointSize = m_size->value();
            item.bold = m_bold->isChecked();
            const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            // qBound keeps the table index in range should the list report −1.
            item.align = aligns[qBound(0, m_align->currentIndex(), 2)];
        }
        // The page item follows the template through sync(), which does not report back as a drag.
        m_items.at(index)->sync();
    }
    m_scene->update();
    refreshPreview();
}

void TicketDesigner::itemMoved(int index, const QPointF &topLeftMm)
{
    // A drag to 12.37 mm is stored as 12.4 mm; the page item keeps its unrounded place until its
    // next sync().
    TicketTemplate::Item &item = m_ticket.items[index];
    // Whole tenths of a millimetre: what the boxes show is what the file holds.
    item.mm.moveTopLeft(QPointF(qRound(topLeftMm.x() * 10) / 10.0, qRound(topLeftMm.y() * 10) / 10.0));
    // Only the selected object's boxes show this place; writing them under the flag keeps
    // propertiesEdited from rewriting the item.
    if (index == selectedItem()) {
        m_showingProperties = true;
        m_x->setValue(item.mm.x());
        m_y->setValue(item.mm.y());
        m_showingProperties = false;
    }
    refreshPreview();
}

void TicketDesigner::addText(const QString &text)
{
    TicketTemplate::Item item;
    item.text = text;
    item.pointSize = 9;
    // The new text goes 0.5 mm below the lowest object, at least 2 mm from the top and no lower
    // than 5 mm above the page's end, spanning the width less 4 mm a side, 5 mm tall. On a 58 mm
    // page whose lowest object ends at 20 mm: (4, 20.5, 50, 5).
    qreal bottom = 2;
    for (const TicketTemplate::Item &other : std::as_const(m_ticket.items))
        bottom = std::max(bottom, other.mm.bottom() + 0.5);
    item.mm = QRectF(4, std::min(bottom, m_ticket.heightMm - 5), m_ticket.widthMm - 8, 5);
    m_ticket.items.append(item);
    // The scene is rebuilt rather than given one item, then the new last object is selected so its
    // boxes are ready for typing.
    rebuildScene();
    selectItem(int(m_ticket.items.size()) - 1);
    refreshPreview();
}

void TicketDesigner::addLine()
{
    TicketTemplate::Item item;
    item.kind = TicketTemplate::Item::Kind::Line;
    // Placed as in addText, with a 1 mm gap, 2 mm margins, zero height and at most 1 mm above the
    // page's end.
    qreal bottom = 2;
    for (const TicketTemplate::Item &other : std::as_const(m_ticket.items))
        bottom = std::max(bottom, other.mm.bottom() + 1);
    item.mm = QRectF(2, std::min(bottom, m_ticket.heightMm - 1), m_ticket.widthMm - 4, 0);
    m_ticket.items.append(item);
    rebuildScene();
    selectItem(int(m_ticket.items.size()) - 1);
    refreshPreview();
}

void TicketDesigner::removeSelected()
{
    const int index = selectedItem();
    if (index < 0)
        return;
    // Later objects' indices drop by one, so the scene is rebuilt.
    m_ticket.items.removeAt(index);
    rebuildScene();
    // Called directly: rebuildScene clears the scene with its signals blocked, so no
    // selectionChanged reports that nothing is selected now.
    showProperties();
    refreshPreview();
}

void TicketDesigner::insertVariable(const QString &name)
{
    // In a text a variable is its name in square brackets.
    const QString token = QLatin1Char('[') + name + QLatin1Char(']');
    const int index = selectedItem();
    // Without a selected text object a new one is made, labelled with the name: 卡号 becomes
    // "卡号：[卡号]".
    if (index < 0 || m_ticket.items.at(index).kind != TicketTemplate::Item::Kind::Text) {
        addText(name + QStringLiteral("：") + token);
        return;
    }
    // Inserted at the cursor; textChanged then carries it through propertiesEdited into the
    // template.
    m_text->insertPlainText(token);
}

void TicketDesigner::refreshPreview()
{
    // The image is kept for preview() as well as shown.
    m_preview = TicketRenderer::toImage(m_ticket, sampleValues(), PreviewDpi);
    m_previewLabel->setPixmap(QPixmap::fromImage(m_preview));

    // Names the ticket does not offer print as nothing: say so while designing.
    const QStringList offered = variablesFor(m_path);
    QStringList unknown;
    // Each unknown name is listed once, in the order first met; two of them show as "[a] [b]" in
    // the message.
    for (const TicketTemplate::Item &item : std::as_const(m_ticket.items)) {
        for (const QString &name : TicketTemplate::namesIn(item.text)) {
            if (!offered.contains(name) && !unknown.contains(name))
                unknown.append(name);
        }
    }
    // An empty text when every name is offered, which also clears an earlier warning or save
    // notice.
    m_status->setText(unknown.isEmpty() ? QString()
                                        : QStringLiteral("这些变量本小票没有，打印时为空：[%1]")
                                              .arg(unknown.join(QStringLiteral("] ["))));
}

QImage TicketDesigner::preview() const
{
    // The image refreshPreview last drew.
    return m_preview;
}

bool TicketDesigner::save()
{
    try {
        // A PrintError from saving is shown through the prompter and save returns false; the
        // dialog stays open with the edits kept.
        m_ticket.save(m_path);
    } catch (const PrintError &error) {
        m_prompter.warn(error.message());
        return false;
    }
    // Success goes to the status line until the next refreshPreview replaces it.
    m_status->setText(QStringLiteral("已保存到 %1").arg(QDir::toNativeSeparators(m_path)));
    return true;
}
