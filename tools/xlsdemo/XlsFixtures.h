#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Builds the fixture workbooks into a folder and describes in a manifest what
// each one holds, so that outside readers can be checked against it.
class TXlsFixtures {
public:
    TXlsFixtures(QString outDir, QString password);
    // Writes every fixture and "manifest.json"; returns the manifest.
    QJsonObject WriteAll();

private:
    QString outDir_;   // target folder
    QString password_; // password of the encrypted fixture
};
