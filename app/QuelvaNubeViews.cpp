// The windows of the cloud forms: the dashboard dialog and the upload's
// progress window.
#include "app/QuelvaNubeViews.h"

#include "app/Form33.h"
#include "app/MainToolImages.h"
#include "app/SplashScreen.h"

#include "platform/rtl/ProcessObjects.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The dashboard form's window. It has a toolbar with the view and quit actions, a field for the
// dashboard URL, and the example URL in grey below it; the field and the form's DBEdit1 are kept
// in step both ways.
class TForm33View : public TFormView {
public:
    TForm33View(TForm33 &form, TUiPort &ui, QWidget *parent) : TFormView(form, ui, parent), dashboard(form)
    {
        setStyleSheet(QStringLiteral("TForm33View { background: white; }"));
        auto *layout = new QVBoxLayout(this);
        auto *tools = new QToolBar(this);
        tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QAction *view = tools->addAction(QIcon(MainToolImage(18)), QStringLiteral("Ver Tablero de mando"));
        view->setObjectName(QStringLiteral("tbVerTablero"));
        view->setToolTip(QStringLiteral("Ver Tablero de mando"));
        QAction *quit = tools->addAction(QStringLiteral("Salir"));
        quit->setObjectName(QStringLiteral("tbSalir"));
        quit->setToolTip(QStringLiteral("Cancelar y cerrar"));
        layout->addWidget(tools);
        layout->addWidget(new QLabel(QStringLiteral("Indique su URL de tablero de mando:"), this));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("DBEdit1"));
        edit->setMaxLength(300);
        edit->setMinimumWidth(420);
        layout->addWidget(edit);
        auto *example = new QLabel(TForm33::ExampleUrl(), this);
        example->setStyleSheet(QStringLiteral("color: grey;"));
        layout->addWidget(example);
        // textEdited fires only for the user's typing, not for setText, so Load filling the field
        // never writes back into the form.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &t) { dashboard.DBEdit1 = t; });
        connect(view, &QAction::triggered, this, [this] { Call([this] { dashboard.tbVerTableroClick(); }); });
        connect(quit, &QAction::triggered, this, [this] { Call([this] { dashboard.tbSalirClick(); }); });
    }

protected:
    // Each load shows the form's current DBEdit1, replacing whatever the field held.
    void Load() override { edit->setText(dashboard.DBEdit1); }

private:
    TForm33 &dashboard;
    QLineEdit *edit;
};

// The upload's progress window: a frameless picture beside a vertical bar that mirrors the form's
// pbMetadatos. The upload itself starts only after the window's first show, and the form's Timer1
// ends the wait cursor.
class TSplashScreenView : public TFormView {
public:
    TSplashScreenView(TfmSplashScreen &form, TUiPort &ui, QWidget *parent)
        : TFormView(form, ui, parent), splash(form)
    {
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        auto *layout = new QHBoxLayout(this);
        auto *picture = new QLabel(this);
        picture->setPixmap(MainToolImage(17).scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        layout->addWidget(picture);
        bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("pbMetadatos"));
        bar->setOrientation(Qt::Vertical);
        bar->setTextVisible(false);
        layout->addWidget(bar);
        // The wait cursor set at activation is removed before the form's timer handler runs.
        connect(&splash.Timer1, &QTimer::timeout, this, [this] {
            restoreCursor();
            Call([this] { splash.Timer1Timer(); });
        });
    }
    // A window closed before the timer fires still pops the wait cursor it pushed.
    ~TSplashScreenView() override { restoreCursor(); }

protected:
    void Load() override
    {
        // The range goes first because QProgressBar ignores a value outside its current range;
        // with an old range of 0–100, a Position of 2500 out of 5000 would otherwise be dropped.
        bar->setRange(splash.pbMetadatos.Min, splash.pbMetadatos.Max);
        bar->setValue(splash.pbMetadatos.Position);
        // The upload runs inside the window's activation: it repaints as the
        // bar steps, a few times a second (a step per row would slow a large upload).
        if (uploading && sinceRepaint.hasExpired(100)) {
            bar->repaint();
            // ExcludeUserInputEvents leaves clicks and keys queued, so the user cannot act on the
            // windows while the upload runs inside this call.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceRepaint.start();
        }
    }

    void showEvent(QShowEvent *event) override
    {
        TFormView::showEvent(event);
        // showEvent comes again on every later show, such as a restore from minimised; the upload
        // must start only once.
        if (started)
            return;
        started = true;
        // Deferring to the event loop lets the window appear and paint before FormActivate holds
        // the thread for the whole upload.
        QTimer::singleShot(0, this, [this] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            waitCursor = true;
            uploading = true;
            sinceRepaint.start();
            Call([this] { splash.FormActivate(); });
            // Loads after the activation only set the bar, without repainting or pumping events.
            uploading = false;
        });
    }

private:
    void restoreCursor()
    {
        // The flag makes the pop happen at most once, though both the timer and the destructor
        // call this.
        if (waitCursor)
            QApplication::restoreOverrideCursor();
        waitCursor = false;
    }

    TfmSplashScreen &splash;
    QProgressBar *bar;
    bool started = false, uploading = false, waitCursor = false;
    QElapsedTimer sinceRepaint;
};

} // namespace

namespace {

// The cloud forms' windows among the form views, added once per process objects' owner.
struct TQuelvaNubeViewsRegistration {
    TQuelvaNubeViewsRegistration()
    {
        // Null for any form other than these two.
        RegisterFormViewMaker([](TAppForm &form, TUiPort &ui, QWidget *parent) -> std::unique_ptr<TFormView> {
            if (auto *f = dynamic_cast<TForm33 *>(&form))
                return std::make_unique<TForm33View>(*f, ui, parent);
            if (auto *f = dynamic_cast<TfmSplashScreen *>(&form))
                return std::make_unique<TSplashScreenView>(*f, ui, parent);
            return nullptr;
        });
    }
};

} // namespace

void RegisterQuelvaNubeViews()
{
    // Get builds the registration on the first call only, so the maker is added once however often
    // this is called.
    TProcessObjects::Get<TQuelvaNubeViewsRegistration>();
}
