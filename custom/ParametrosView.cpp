// The window of a custom cube's parameter dialog: one line per parameter.
#include "custom/CustomViews.h"
#include "custom/Parametros.h"

#include "platform/widgets/DateEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

class TParametrosView : public TFormView {
public:
    TParametrosView(TfmParametros &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), dialog(form)
    {
        auto *layout = new QVBoxLayout(this);
        name = new QLabel(this);
        name->setObjectName(QStringLiteral("Label2"));
        name->setStyleSheet(QStringLiteral("QLabel { color: navy; font-weight: bold; }"));
        layout->addWidget(name);
        layout->addWidget(new QLabel(QStringLiteral("Indique los datos de entrada de la consulta:"), this));
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ScrollBox1"));
        scroll->setWidgetResizable(true);
        auto *inner = new QWidget(scroll);
        lines = new QFormLayout(inner);
        scroll->setWidget(inner);
        layout->addWidget(scroll);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *accept = new QPushButton(QStringLiteral("Aceptar"), this);
        accept->setObjectName(QStringLiteral("btnAceptar"));
        accept->setDefault(true);
        auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
        cancel->setObjectName(QStringLiteral("btnCancelar"));
        cancel->setAutoDefault(false);
        buttons->addWidget(accept);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        resize(420, 320);
        // The dates are read from what was typed before the values are handed
        // over; a text that is no date is said, naming its line, and keeps the
        // dialog open.
        connect(accept, &QPushButton::clicked, this, [this] {
            if (TDateEdit::TakeTexts(this, [this](TDateEdit *box) { return LineName(box); }))
                Call([this] { dialog.btnAceptarClick(); });
        });
        connect(cancel, &QPushButton::clicked, this, [this] { Call([this] { dialog.btnCancelarClick(); }); });
        // The frames exist from the scan on; each gets its line once.
        for (TParamFrame *frame : dialog.ScrollBox1)
            AddLine(frame);
    }

protected:
    void Load() override { name->setText(dialog.Label2); }

    // Enter moves on to the next line; in the last it accepts the dialog.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!IsEnterPress(event))
            return false;
        const auto at = std::find(editors.begin(), editors.end(), watched);
        if (at == editors.end() || at + 1 == editors.end())
            return false;
        (*(at + 1))->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    // The name of the line a box stands on, as its label shows it.
    QString LineName(QWidget *editor) const
    {
        const auto at = std::find(editors.begin(), editors.end(), editor);
        return at == editors.end() ? QString() : dialog.ScrollBox1[size_t(at - editors.begin())]->Label1.chopped(1);
    }

    void AddLine(TParamFrame *frame)
    {
        QWidget *editor = nullptr;
        if (auto *f = dynamic_cast<TfrFecha *>(frame)) {
            auto *e = new TDateEdit(f->dbFecha, this);
            e->setObjectName(QStringLiteral("dbFecha"));
            connect(e, &QDateEdit::dateChanged, this, [f](QDate d) { f->dbFecha = d; });
            editor = e;
        } else if (auto *f = dynamic_cast<TfrString *>(frame)) {
            auto *e = new QLineEdit(f->dbString, this);
            e->setObjectName(QStringLiteral("dbString"));
            connect(e, &QLineEdit::textEdited, this, [f](const QString &t) { f->dbString = t; });
            editor = e;
        } else if (auto *f = dynamic_cast<TfrNumeric *>(frame)) {
            auto *e = new QLineEdit(f->dbNumeric, this);
            e->setObjectName(QStringLiteral("dbNumeric"));
            // Every key stays as typed: "Aceptar" says what is no number.
            connect(e, &QLineEdit::textEdited, this, [f](const QString &t) { f->dbNumeric = t; });
            editor = e;
        } else if (auto *f = dynamic_cast<TfrBoolean *>(frame)) {
            auto *e = new QComboBox(this);
            e->setObjectName(QStringLiteral("dbBoolean"));
            e->addItems(TfrBoolean::Items);
            e->setCurrentIndex(f->dbBoolean);
            connect(e, &QComboBox::currentIndexChanged, this, [f](int i) { f->dbBoolean = i; });
            editor = e;
        } else if (auto *f = dynamic_cast<TfrDinamico *>(frame)) {
            auto *e = new QComboBox(this);
            e->setObjectName(QStringLiteral("dbDinamico"));
            e->addItems(f->Items);
            e->setCurrentIndex(f->ItemIndex);
            connect(e, &QComboBox::currentIndexChanged, this, [f](int i) { f->ItemIndex = i; });
            editor = e;
        }
        if (editor) {
            editor->setFixedHeight(24); // lines of 30 pixels
            editor->installEventFilter(this);
            lines->addRow(frame->Label1, editor);
        }
        editors.push_back(editor);
    }

    TfmParametros &dialog;
    QLabel *name;
    QFormLayout *lines;
    std::vector<QWidget *> editors; // one per frame, in the order of ScrollBox1
};

} // namespace

std::unique_ptr<TFormView> MakeParametrosView(TfmParametros &form, TUiPort &ui, QWidget *parent)
{
    return std::make_unique<TParametrosView>(form, ui, parent);
}
