/*
 * Builds the program's main window once, in the constructor, and afterwards only mirrors the
 * state. The header, tool bar, tabs, status bar and menu are created top to bottom; tool buttons
 * and menu commands are kept in actions_ by component name and click the app's commands by handler
 * name. Refresh copies the status texts, the company label and four tool buttons' state into the
 * widgets. TForm1 holds the logic and, through OnChanged and OnCloseRequest, asks the window to
 * refresh or close. Several builders read what earlier ones made, so their order matters.
 */
#include "app/MainWindow.h"

#include "app/AppServices.h"
#include "app/Form1.h"
#include "app/Form1Reports.h"
#include "app/MainMenu.h"
#include "app/MainToolImages.h"
#include "app/RightsCommands.h"

#include "app/MainGridStyles.h"

#include "views/tvxChart.h"
#include "views/tvxChartToolBar.h"
#include "views/tvxCubeGrid.h"
#include "views/tvxGridStyles.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The right of the cube designer ("Diseño de cubos") on the ERP company.
const QString kDerechoDisenoDeCubos = QStringLiteral("143");

} // namespace

TMainWindow::TMainWindow(TAppServices &app, QWidget *parent)
    : QMainWindow(parent), app_(app), form_(std::make_unique<TForm1>(app))
{
    setObjectName(form_->Name());
    setWindowTitle(form_->Caption);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    resize(1124, 730);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    // BuildHeader adds its panel to the column itself, so it must run after the column layout
    // exists and before the tool bar is added, which puts the header on top.
    BuildHeader(central);
    BuildToolBar();
    column->addWidget(toolBar_);
    // BuildTabs must follow BuildToolBar: the analysis tab hands its grid to toolBar_.
    BuildTabs();
    column->addWidget(tabs_, 1);
    BuildStatusBar();
    BuildMenu();
    // The reports are made only after BuildTabs, because they take the grid and the chart it
    // created.
    reports_ = std::make_unique<TForm1Reports>(app_.Printing(), app_.State().Ui(), grid_, chart_);
    // The report designer lets anyone with an open cube add a query on the
    // own tables: it reads there with the cube designer's right, and under
    // the user's own ERP login, never on IBDatabase1, which the main
    // connection opens with the stored SYSDBA password.
    reports_->rpxFIBComponents1.QueryRight = [&state = app_.State()] {
        // An empty message means the right is granted; otherwise the report designer gets
        // gMensajeSinDerecho.
        return VerificaPermiso(state, kDerechoDisenoDeCubos) ? QString() : gMensajeSinDerecho;
    };
    reports_->rpxFIBComponents1.Login = [&state = app_.State()] {
        // Before the company connection is open, the login is a default-built TrpxFIBLogin.
        if (!state.IBDatabase1.Connected())
            return TrpxFIBLogin();
        // Pairs the company database's name with the user and password of the session's own login,
        // read anew at each call.
        return TrpxFIBLogin{state.IBDatabase1.DatabaseName, state.SessionLogin.User, state.SessionLogin.Password};
    };

    form_->OnChanged = [this] { Refresh(); };
    form_->OnCloseRequest = [this] { close(); };
    // Refresh runs once here so the widgets show the state before the first change notice.
    Refresh();
}

TMainWindow::~TMainWindow()
{
    // The callbacks capture this; clearing them in the destructor body, before any member is
    // destroyed, leaves the form nothing to call back into.
    form_->OnChanged = nullptr;
    form_->OnCloseRequest = nullptr;
}

QAction *TMainWindow::Action(const QString &component) const
{
    const auto it = actions_.find(component);
    // Null for a name that no tool button or menu entry registered.
    return it == actions_.end() ? nullptr : it->second;
}

// --- parts ---

void TMainWindow::BuildHeader(QWidget *central)
{
    auto *header = new QWidget(central);
    header->setObjectName(QStringLiteral("PanelEncabezado"));
    header->setFixedHeight(41);
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 8, 0);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(19);
    auto *title = new QLabel(QStringLiteral("Módulo Quelva "), header);
    title->setObjectName(QStringLiteral("lbAplicacion"));
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: navy;"));
    title->setFixedWidth(144);
    empresa_ = new QLabel(header);
    empresa_->setObjectName(QStringLiteral("lblEmpresa"));
    titleFont.setBold(true);
    empresa_->setFont(titleFont);
    empresa_->setStyleSheet(QStringLiteral("color: navy;"));
    empresa_->hide();
    row->addWidget(title);
    row->addWidget(empresa_);
    row->addStretch();
    static_cast<QVBoxLayout *>(central->layout())->addWidget(header);
}

void TMainWindow::BuildToolBar()
{
    toolBar_ = new TtvxSliceGridToolbar(this);
    toolBar_->setObjectName(QStringLiteral("tvxSliceGridToolbar1"));
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->addSeparator(); // ToolButton7
    AddToolButton(QStringLiteral("ToolButton1"), QStringLiteral("ToolButton1Click"));
    AddToolButton(QStringLiteral("ToolButton4"), QStringLiteral("ToolButton4Click"));
    AddToolButton(QStringLiteral("ToolButton6"), QStringLiteral("ToolButton6Click"));
    AddToolButton(QStringLiteral("tbtnSincronizarQuelvaNube"), QStringLiteral("tbtnSincronizarQuelvaNubeClick"));
    toolBar_->addSeparator(); // tbtnDivQuelvaNube
    QAction *link = AddToolButton(QStringLiteral("tbtnEnlaceQuelvaNube"), QStringLiteral("tbtnEnlaceQuelvaNubeClick"));
    // This button's picture is fixed here, since Refresh sets pictures only for the four
    // state-driven buttons.
    link->setIcon(MainToolImage(18));
}

QAction *TMainWindow::AddToolButton(const QString &component, const QString &handler)
{
    QAction *action = toolBar_->addAction(QString());
    action->setObjectName(component);
    // The handler is copied into the lambda and looked up by name at each click; a duplicate
    // component name replaces the earlier entry in actions_.
    connect(action, &QAction::triggered, this, [this, handler] { app_.Commands().Click(handler); });
    actions_[component] = action;
    return action;
}

void TMainWindow::BuildTabs()
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    const struct {
        const char *name;
        QString caption;
    } tabs[] = {{"Analisis", QStringLiteral("Análisis Quelva")},
                {"TabSheet3", QStringLiteral("Visualizar Gráfica")},
                {"TabSheet2", QStringLiteral("Fuente de datos")}};
    for (const auto &t : tabs) {
        auto *page = new QWidget(tabs_);
        page->setObjectName(QString::fromLatin1(t.name));
        // The new layout becomes the page's own, which the tab builders then fill through
        // page->layout().
        new QVBoxLayout(page);
        page->layout()->setContentsMargins(0, 0, 0, 0);
        tabs_->addTab(page, t.caption);
    }
    // Indexes follow the table's order; the source tab is built last because it borrows the
    // analysis grid's styles.
    BuildAnalysisTab(tabs_->widget(0));
    BuildChartTab(tabs_->widget(1));
    BuildSourceTab(tabs_->widget(2));
    tabs_->setCurrentIndex(0);
}

// "Análisis Quelva": the pivot grid of the program's slice, filling the tab; the main
// tool bar works on it.
void TMainWindow::BuildAnalysisTab(QWidget *page)
{
    grid_ = new TtvxSliceGrid(page);
    grid_->setObjectName(QStringLiteral("tvGrid1"));
    SetMainGridStyles(*grid_->SliceStyles());
    grid_->SetSlice(&app_.State().tvSlice1);
    page->layout()->addWidget(grid_);
    toolBar_->SetSliceGrid(grid_);
}

// "Fuente de datos": an empty strip over the cube's records, drawn like the pivot grid.
void TMainWindow::BuildSourceTab(QWidget *page)
{
    auto *strip = new QWidget(page);
    strip->setFixedHeight(24);
    sourceGrid_ = new TtvxCubeGrid(page);
    sourceGrid_->setObjectName(QStringLiteral("tvSourceGrid1"));
    // Shares the pivot grid's style object, so grid_ must already exist.
    sourceGrid_->SetStyles(grid_->SliceStyles());
    sourceGrid_->SetCube(&app_.State().tvCube1);
    page->layout()->addWidget(strip);
    page->layout()->addWidget(sourceGrid_);
}

// "Visualizar Gráfica": the chart's toolbar in a top strip, the slice's chart below it.
void TMainWindow::BuildChartTab(QWidget *page)
{
    chart_ = new TtvxChart(page);
    chart_->setObjectName(QStringLiteral("tvChart1"));
    chart_->SetColor(clBtnFace);
    chart_->Title().SetText({QStringLiteral("Propiedades del gráfico incorrectas")});
    chart_->SetSlice(&app_.State().tvSlice1);
    chart_->SetActive(true);
    auto *toolBar = new TtvxChartToolBar(page);
    toolBar->setObjectName(QStringLiteral("tvxChartToolBar1"));
    toolBar->setFixedHeight(23);
    toolBar->SetChart(chart_);
    page->layout()->addWidget(toolBar);
    page->layout()->addWidget(chart_);
}

void TMainWindow::BuildStatusBar()
{
    const int widths[] = {400, 50};
    for (int i = 0; i < 2; ++i) {
        status_[i] = new QLabel(this);
        // The names are StatusBar1.Panel0 and StatusBar1.Panel1; the widths are only minimums.
        status_[i]->setObjectName(QStringLiteral("StatusBar1.Panel%1").arg(i));
        status_[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(status_[i]);
    }
}

void TMainWindow::BuildMenu()
{
    std::map<QString, QMenu *> menus;
    for (const TMenuEntry &e : MainMenuEntries()) {
        // at throws std::out_of_range for a parent not yet built, so MainMenuEntries must list
        // each menu before the entries it holds.
        QMenu *parent = e.Parent.isEmpty() ? nullptr : menus.at(e.Parent);
        QAction *action = nullptr;
        if (e.Caption == QLatin1String("-")) {
            // Separators and commands dereference parent, so only menus may sit directly on the
            // menu bar.
            action = parent->addSeparator();
        } else if (e.Handler.isEmpty()) {
            QMenu *menu = parent ? parent->addMenu(e.Caption) : menuBar()->addMenu(e.Caption);
            menu->setObjectName(e.Component);
            menus[e.Component] = menu;
            // A menu is registered under its component twice: in menus, for its children, and
            // through its menu action in actions_.
            action = menu->menuAction();
        } else {
            action = parent->addAction(e.Caption);
            const QString handler = e.Handler;
            connect(action, &QAction::triggered, this, [this, handler] { app_.Commands().Click(handler); });
        }
        action->setObjectName(e.Component);
        // Hidden entries are still created and registered, so Action finds them, but they never
        // show.
        action->setVisible(e.Visible);
        actions_[e.Component] = action;
    }
}

// --- state ---

void TMainWindow::Refresh()
{
    const TAppState &state = app_.State();
    status_[0]->setText(state.StatusPanels[0]);
    status_[1]->setText(state.StatusPanels[1]);
    empresa_->setText(state.lblEmpresa);
    const std::pair<const char *, const TToolButtonState *> buttons[] = {
        {"ToolButton1", &state.ToolButton1},
        {"ToolButton4", &state.ToolButton4},
        {"ToolButton6", &state.ToolButton6},
        {"tbtnSincronizarQuelvaNube", &state.tbtnSincronizarQuelvaNube},
    };
    // The binding's state is each button's own TToolButtonState, shadowing the window-wide state
    // above.
    for (const auto &[name, state] : buttons) {
        QAction *action = Action(QString::fromLatin1(name));
        action->setEnabled(state->Enabled);
        // The picture follows the state's image index, so a button's look can change with its
        // state.
        action->setIcon(MainToolImage(state->ImageIndex));
    }
}

void TMainWindow::closeEvent(QCloseEvent *event)
{
    // FormClose ends the program; the services' destruction closes the cube and the connections.
    event->accept();
}
