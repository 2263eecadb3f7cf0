#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Builds the fixture workbooks into a folder and describes in a manifest what
// each one holds, so that outside readers can be checked against it.
class XlsFixtures {
public:
    XlsFixtures(QString outDir, QString password);
    // Writes every fixture and "manifest.json"; returns the manifest.
    QJsonObject WriteAll();

private:
    QString FOutDir;   // target folder
    QString FPassword; // password of the encrypted fixture
};
