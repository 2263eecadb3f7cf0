// The window of the custom-cube designer.
#include "custom/CubosDis.h"
#include "custom/CustomViews.h"

#include "app/DataSetGrid.h"
#include "app/QtUiPort.h"

#include "platform/widgets/ScreenFit.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

class TCubosDisView : public TFormView {
public:
    // Builds the window from top to bottom: the tool bar, the cube's four fields, the main query
    // memo with its test button, then the lookup grid. The signal wiring comes last, after every
    // widget it names exists, and every action is forwarded to the designer form.
    TCubosDisView(TfmCubosDis &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), designer(form)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(ToolBar());

        auto *fields = new QFormLayout;
        key = new QLineEdit(this);
        key->setObjectName(QStringLiteral("dbClave"));
        key->setMaxLength(20);
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("dbDesc"));
        name->setMaxLength(100);
        type = new QComboBox(this);
        type->setObjectName(QStringLiteral("dbTipoCubo"));
        kind = new QComboBox(this);
        kind->setObjectName(QStringLiteral("dbTIPO_CONN"));
        // The connection mode is shown but never edited here. The list is filled from
        // TipoConnItems, and Load selects the entry at the position designer.dbTIPO_CONN has in
        // TipoConnValues, so the two lists are read as being in the same order.
        kind->addItems(TfmCubosDis::TipoConnItems);
        kind->setEnabled(false);
        fields->addRow(QStringLiteral("Clave:"), key);
        fields->addRow(QStringLiteral("Nombre:"), name);
        fields->addRow(QStringLiteral("Tipo de Cubo:"), type);
        fields->addRow(QStringLiteral("Modo de conexión:"), kind);
        layout->addLayout(fields);

        auto *sqlRow = new QHBoxLayout;
        sqlRow->addWidget(new QLabel(QStringLiteral("Consulta:"), this));
        sqlRow->addStretch();
        auto *testMain = MakeToolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("Verificar"),
                                        QStringLiteral("Verificar la consulta principal"));
        sqlRow->addWidget(testMain);
        layout->addLayout(sqlRow);
        sql = new QPlainTextEdit(this);
        sql->setObjectName(QStringLiteral("dbConsulta"));
        // Sends the memo's focus-out through eventFilter below, where leaving the memo posts the
        // query.
        sql->installEventFilter(this);
        // Stretch 2 against the grid's 1, so the memo gets two thirds of any spare height.
        layout->addWidget(sql, 2);

        auto *detailRow = new QHBoxLayout;
        detailLabel = new QLabel(QStringLiteral("Detalle de Parámetros Dinámicos:"), this);
        detailRow->addWidget(detailLabel);
        detailRow->addStretch();
        testDetail = MakeToolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("Verificar"),
                                    QStringLiteral("Verificar la consulta seleccionada"));
        detailRow->addWidget(testDetail);
        layout->addLayout(detailRow);
        // The lookup rows as a database grid keeps them: moving to another
        // row posts the row left.
        std::vector<TDataSetColumn> columns = {
            {QStringLiteral("PARAMETRO"), QStringLiteral("Nombre de Parámetro"), 20},
            {QStringLiteral("CAMPO"), QStringLiteral("Campo de Búsqueda"), 20},
            {QStringLiteral("CONSULTA"), QStringLiteral("Consulta"), 50},
        };
        // Sets the limits for the search field and the lookup query; PARAMETRO keeps the column's
        // default limit.
        columns[1].MaxLength = 50;
        columns[2].MaxLength = 255;
        // The grid reads and writes the rows of form.dsCuboDet and runs its handlers through Call,
        // the same path the buttons take.
        details = new TDataSetGrid(
            form.dsCuboDet, std::move(columns), [this](const std::function<void()> &handler) { Call(handler); }, this);
        details->setObjectName(QStringLiteral("dbCubosDet"));
        details->OnExit = [this] { designer.dbCubosDetExit(); };
        layout->addWidget(details, 1);
        // Asks for 110 average characters of width and 600 pixels of height; with 7-pixel
        // characters, FitToScreen is given 770 by 600.
        FitToScreen(this, QSize(110 * details->fontMetrics().averageCharWidth(), 600));

        // textEdited fires only when the user types, never on setText, so the SetText calls in
        // Load do not write the row back.
        connect(key, &QLineEdit::textEdited, this, [this](const QString &t) { Edit(QStringLiteral("CLAVE"), t); });
        connect(name, &QLineEdit::textEdited, this, [this](const QString &t) { Edit(QStringLiteral("NOMBRE"), t); });
        // textChanged also fires on setPlainText, so only the loading check in Edit keeps a load
        // from writing back. Line breaks are posted as CR LF: a typed a, newline, b is posted as
        // "a\r\nb".
        connect(sql, &QPlainTextEdit::textChanged, this, [this] {
            QString text = sql->toPlainText();
            Edit(QStringLiteral("CONSULTA"), text.replace(QLatin1Char('\n'), QLatin1String("\r\n")));
        });
        // activated fires only when the user picks an entry, not when Load clears and refills the
        // list; dbTipoCuboCloseUp receives the chosen row index.
        connect(type, &QComboBox::activated, this, [this](int row) {
            Call([this, row] { designer.dbTipoCuboCloseUp(row); });
        });
        // Both test buttons go through Press, so a half-typed lookup cell is in its row before the
        // query is checked.
        Press(testMain, [this] { designer.SpeedButton2Click(); });
        Press(testDetail, [this] { designer.SpeedButton1Click(); });
    }

protected:
    // Copies the form's state into the widgets. loading stays set throughout, so the change
    // signals raised here post nothing. Each text is replaced only when it differs, because
    // replacing resets the caret and, for the memo, its undo history.
    void Load() override
    {
        loading = true;
        const TFbEditDataSet &cube = designer.dsCubo;
        SetText(key, cube.AsString(QStringLiteral("CLAVE")));
        SetText(name, cube.AsString(QStringLiteral("NOMBRE")));
        const QString shown = TQtUiPort::DisplayText(cube.AsString(QStringLiteral("CONSULTA")));
        if (sql->toPlainText() != shown)
            sql->setPlainText(shown);
        // Rebuilds the cube-type list from dsTiposCubos on every load and selects the entry whose
        // text equals TIPO_CUBO; a type missing from the list gives index -1, which selects
        // nothing.
        type->clear();
        for (int r = 0; r < designer.dsTiposCubos.RecordCount(); ++r)
            type->addItem(designer.dsTiposCubos.RowValue(r, QStringLiteral("NOMBRE")).toString());
        type->setCurrentIndex(type->findText(cube.AsString(QStringLiteral("TIPO_CUBO"))));
        kind->setCurrentIndex(TfmCubosDis::TipoConnValues.indexOf(designer.dbTIPO_CONN));
        guardar->setEnabled(designer.tbGuardarEnabled);
        continuar->setEnabled(designer.ToolButton5Enabled);
        builder->setEnabled(designer.ToolButton1Enabled);
        builder->setVisible(designer.ToolButton1Visible);
        // The lookup label, the grid and its test button are shown or hidden together.
        for (QWidget *w : {static_cast<QWidget *>(detailLabel), static_cast<QWidget *>(details),
                           static_cast<QWidget *>(testDetail)})
            w->setVisible(designer.LookupsVisible);
        details->Load();
        loading = false;
    }

    // Leaving the memo for another control of the window posts what was
    // typed there (the lookup grid calls its own handler). A message box or a
    // popup taking the focus is no leaving: posting then would run the row's
    // checks again, with their own boxes, inside the handler that opened the
    // first one (a save that is being refused among them).
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Posts only for the memo, only outside a load, and only when the focus went to another
        // control of this window.
        if (event->type() == QEvent::FocusOut && !loading && watched == sql &&
            MovedWithinTheWindow(static_cast<QFocusEvent *>(event)))
            Call([this] { designer.dbConsultaExit(); });
        // Always false, so the memo still handles its own focus-out.
        return false;
    }

    // Any close request that reaches reject runs the same handler as "Salir" instead of closing at
    // once.
    void reject() override { Call([this] { designer.tbSalirClick(); }); }

    // Escape does not close the designer: closing drops what was not saved,
    // and an Escape meant for a message box (the refusal of a save, held a
    // moment too long) would take the cube being edited with it. "Salir" and
    // the close box still close it.
    void keyPressEvent(QKeyEvent *event) override
    {
        // Only a bare Escape is swallowed; with a modifier held, the key goes on to the base
        // class.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            event->accept();
            return;
        }
        TFormView::keyPressEvent(event);
    }

private:
    // Creates the seven tool buttons in display order. The constructor calls this first, so
    // guardar, continuar and builder are set before any Load reads them.
    QHBoxLayout *ToolBar()
    {
        auto *bar = new QHBoxLayout;
        guardar = MakeToolButton(this, QStringLiteral("tbGuardar"), QStringLiteral("Guardar"), QStringLiteral("Guardar y cerrar"));
        continuar = MakeToolButton(this, QStringLiteral("ToolButton5"), QStringLiteral("Guardar y continuar"),
                                   QStringLiteral("Guardar y continuar"));
        builder = MakeToolButton(this, QStringLiteral("ToolButton1"), QStringLiteral("Constructor"),
                                 QStringLiteral("Constructor de consultas"));
        auto *remove = MakeToolButton(this, QStringLiteral("ToolButton2"), QStringLiteral("Eliminar"), QStringLiteral("Eliminar"));
        auto *exportXml = MakeToolButton(this, QStringLiteral("ToolButton3"), QStringLiteral("Exportar"),
                                         QStringLiteral("Exportar a archivo (xml)"));
        auto *importXml = MakeToolButton(this, QStringLiteral("ToolButton4"), QStringLiteral("Importar"),
                                         QStringLiteral("Importar desde archivo (xml)"));
        auto *quit = MakeToolButton(this, QStringLiteral("tbSalir"), QStringLiteral("Salir"), QStringLiteral("Cancelar y cerrar"));
        // Each button's handler as a plain call: a call through a pointer to
        // member trips the compiler's sanitizer, which takes the window for
        // another object there.
        const std::vector<std::pair<QToolButton *, std::function<void()>>> buttons = {
            {guardar, [this] { designer.tbGuardarClick(); }},     {continuar, [this] { designer.ToolButton5Click(); }},
            {builder, [this] { designer.ToolButton1Click(); }},   {remove, [this] { designer.ToolButton2Click(); }},
            {exportXml, [this] { designer.ToolButton3Click(); }}, {importXml, [this] { designer.ToolButton4Click(); }},
            {quit, [this] { designer.tbSalirClick(); }}};
        // Each button joins the bar in table order and is wired through Press.
        for (const auto &[button, handler] : buttons) {
            bar->addWidget(button);
            Press(button, handler);
        }
        bar->addStretch();
        return bar;
    }

    // A button's handler, after the lookup cell being typed into has handed
    // its text to the row, as the window's other fields always have.
    void Press(QToolButton *button, const std::function<void()> &handler)
    {
        // The grid commit and the handler run inside one Call, commit first, so the handler sees
        // the cell's text already in its row.
        connect(button, &QToolButton::clicked, this, [this, handler] {
            Call([this, handler] {
                details->CommitEdit();
                handler();
            });
        });
    }

    // Posts one field of the cube row; nothing is posted while Load runs.
    void Edit(const QString &field, const QString &text)
    {
        if (!loading)
            ui_.Run([this, field, text] { designer.SetCuboField(field, text); });
    }

    // Focus lost because the window itself lost activation (a message box opening) or because a
    // popup opened does not count; Tab, a click or any other reason does.
    static bool MovedWithinTheWindow(const QFocusEvent *event)
    {
        return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    }

    // Setting the text only when it changes leaves the caret where the user had it.
    static void SetText(QLineEdit *edit, const QString &text)
    {
        if (edit->text() != text)
            edit->setText(text);
    }

    TfmCubosDis &designer;
    QLineEdit *key, *name;
    QComboBox *type, *kind;
    QPlainTextEdit *sql;
    QLabel *detailLabel;
    TDataSetGrid *details = nullptr;
    QToolButton *testDetail, *guardar, *continuar, *builder;
    // Set for the whole of Load; Edit and eventFilter do nothing while it is set.
    bool loading = false;
};

} // namespace

std::unique_ptr<TFormView> MakeCubosDisView(TfmCubosDis &form, TUiPort &ui, QWidget *parent)
{
    return std::make_unique<TCubosDisView>(form, ui, parent);
}
