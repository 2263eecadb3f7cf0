// The window of a module's parameter dialog.
#include "app/FormViews.h"
#include "app/ModuleDialog.h"

#include "platform/widgets/DateEdit.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The list is sorted, then laid out in wrapped top-to-bottom columns of 150-pixel cells. The
// minimum width fits the requested columns plus 8 pixels; for example, 3 columns give 458 pixels.
QListWidget *fieldList(QWidget *parent, QStringList items, int columns)
{
    items.sort();
    auto *list = new QListWidget(parent);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setGridSize(QSize(150, 18));
    list->setMinimumWidth(150 * columns + 8);
    list->setStyleSheet(QStringLiteral("QListWidget { background: #c0c0c0; }"));
    list->addItems(items);
    return list;
}

class TModuleDialogView : public TFormView {
public:
    // The widgets are built in this order: the period box, the optional note, one radio group per
    // option, the field list, the optional upload keys, and then the buttons.
    TModuleDialogView(TModuleDialog &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), module(form)
    {
        const TModuleDefinition &def = form.Definition();
        auto *layout = new QVBoxLayout(this);
        auto *period = new QGroupBox(def.CutOff ? QStringLiteral("Fecha de Corte:") : QStringLiteral("Periodo del análisis:"), this);
        auto *dates = new QFormLayout(period);
        from = dateEdit(QStringLiteral("dbFechaIni"));
        to = dateEdit(QStringLiteral("dbFechaFin"));
        // The start picker is still created when only a cut-off date is used, so Load and its
        // dateChanged handler keep working; SetParams ignores its date in that case.
        if (def.CutOff) {
            from->hide();
            dates->addRow(QStringLiteral("Fecha:"), to);
        } else {
            dates->addRow(QStringLiteral("Del:"), from);
            dates->addRow(QStringLiteral("al:"), to);
        }
        layout->addWidget(period);
        if (!def.Note.isEmpty())
            layout->addWidget(new QLabel(def.Note, this));
        for (size_t i = 0; i < def.Options.size(); ++i)
            layout->addWidget(optionGroup(def.Options[i], i));
        layout->addWidget(new QLabel(QStringLiteral("Lista de Campos del Cubo:"), this));
        layout->addWidget(fieldList(this, def.FieldList, 3));
        if (def.UploadKeysVisible) {
            layout->addWidget(new QLabel(QStringLiteral("AWS-Llave:"), this));
            layout->addWidget(fieldList(this, def.UploadKeys, 1));
        }
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
        cancel->setObjectName(QStringLiteral("BitBtn1"));
        cancel->setAutoDefault(false);
        auto *accept = new QPushButton(QStringLiteral("Aceptar"), this);
        accept->setObjectName(QStringLiteral("BitBtn2"));
        accept->setDefault(true);
        buttons->addWidget(cancel);
        buttons->addWidget(accept);
        layout->addLayout(buttons);
        // Cancel goes through Call, like accept, so the form's handler runs the same way for both
        // buttons.
        connect(cancel, &QPushButton::clicked, this, [this] { Call([this] { module.BitBtn1Click(); }); });
        // The dates are read from what was typed before the module runs; a text
        // that is no date is said and keeps the dialog open.
        connect(accept, &QPushButton::clicked, this, [this] {
            if (TDateEdit::TakeTexts(this))
                Call([this] { module.BitBtn2Click(); });
        });
        // Only the date part is written back, so the time taken from now() in FormShow stays as it
        // was.
        connect(from, &QDateEdit::dateChanged, this, [this](QDate d) { module.dbFechaIni.setDate(d); });
        connect(to, &QDateEdit::dateChanged, this, [this](QDate d) { module.dbFechaFin.setDate(d); });
    }

protected:
    // Copies the form's fields into the widgets. A stored index that matches no radio button of
    // its group leaves that group unchecked.
    void Load() override
    {
        from->setDate(module.dbFechaIni.date());
        to->setDate(module.dbFechaFin.date());
        // groups[i] belongs to Options[i], because optionGroup appends one group per option in the
        // order the constructor creates them.
        for (size_t i = 0; i < groups.size(); ++i)
            if (QAbstractButton *b = groups[i]->button(module.OptionIndex[i]))
                b->setChecked(true);
    }

private:
    TDateEdit *dateEdit(const QString &objectName)
    {
        auto *e = new TDateEdit(this);
        e->setObjectName(objectName);
        return e;
    }
    QGroupBox *optionGroup(const TModuleOption &option, size_t index)
    {
        auto *box = new QGroupBox(option.Caption, this);
        box->setObjectName(option.Component);
        auto *column = new QVBoxLayout(box);
        auto *group = new QButtonGroup(box);
        for (int i = 0; i < option.Items.size(); ++i) {
            auto *radio = new QRadioButton(option.Items[i], box);
            // Each button's id is its item position, so the id is also the position of the
            // matching text in Values.
            group->addButton(radio, i);
            column->addWidget(radio);
        }
        // The option's position is captured by value, so each group writes only its own
        // OptionIndex slot.
        connect(group, &QButtonGroup::idClicked, this, [this, index](int id) { module.OptionIndex[index] = id; });
        groups.push_back(group);
        return box;
    }

    TModuleDialog &module;
    TDateEdit *from, *to;
    std::vector<QButtonGroup *> groups;
};

} // namespace

std::unique_ptr<TFormView> MakeModuleDialogView(TModuleDialog &form, TUiPort &ui, QWidget *parent)
{
    return std::make_unique<TModuleDialogView>(form, ui, parent);
}
