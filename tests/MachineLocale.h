#pragma once
// The test process under a machine's locale, as the program finds it at
// start: LC_ALL names the locale, and the C library takes every category from
// the environment as QCoreApplication takes them (setlocale(LC_ALL, "")).
// A locale other than C is compiled once from the system's definitions
// (localedef, of the Debian package "locales") into the build folder, so
// that no test hangs on the locales a machine happens to have. The C
// library's locale, the environment and Qt's default locale come back when
// it goes.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QString>

#include <clocale>
#include <cstdlib>

class TMachineLocale {
public:
    // "es_ES.UTF-8", "es_MX.UTF-8" or "C".
    explicit TMachineLocale(const QString &name)
        : savedAll_(qgetenv("LC_ALL")), savedLocPath_(qgetenv("LOCPATH")), savedC_(std::setlocale(LC_ALL, nullptr)),
          savedQt_(QLocale())
    {
        const QString folder = QStringLiteral(QUELVA_BINARY_DIR "/test-locales");
        if (name != QLatin1String("C") && !Compiled(folder, name))
            return;
        qputenv("LOCPATH", folder.toLocal8Bit());
        qputenv("LC_ALL", name.toLocal8Bit());
        valid_ = std::setlocale(LC_ALL, "") != nullptr;
    }
    ~TMachineLocale()
    {
        Restore("LC_ALL", savedAll_);
        Restore("LOCPATH", savedLocPath_);
        std::setlocale(LC_ALL, savedC_.constData());
        QLocale::setDefault(savedQt_);
    }
    TMachineLocale(const TMachineLocale &) = delete;
    TMachineLocale &operator=(const TMachineLocale &) = delete;

    bool Valid() const { return valid_; }

private:
    // The locale in folder/name, compiled there unless it already is.
    static bool Compiled(const QString &folder, const QString &name)
    {
        const QString target = folder + QLatin1Char('/') + name;
        if (!QDir().mkpath(folder))
            return false;
        QLockFile turn(target + QStringLiteral(".lock"));
        turn.setStaleLockTime(0);
        turn.lock();
        if (QFileInfo::exists(target + QStringLiteral("/LC_NUMERIC")))
            return true;
        const QStringList parts = name.split(QLatin1Char('.'));
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), parts.value(0), QStringLiteral("-f"),
                                                      parts.value(1, QStringLiteral("UTF-8")), target});
        localedef.waitForFinished(-1);
        return QFileInfo::exists(target + QStringLiteral("/LC_NUMERIC"));
    }
    static void Restore(const char *variable, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
    }

    QByteArray savedAll_, savedLocPath_, savedC_;
    QLocale savedQt_;
    bool valid_ = false;
};
