#pragma once

#include <QFile>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

// Reads one of the program's small XML files of settings (the registry file,
// Quelva_Params.xml) token by token, with the checks such a file needs before
// its contents are trusted: the file is a regular file and opens (a folder, a
// FIFO or an unreadable file is refused with the reason, without waiting), it
// is no larger than kMaxFileSize, its outermost element has the expected name,
// nothing is nested deeper than kMaxDepth and the XML is well formed. Every
// fault raises Exception with a message that names the file, so a damaged
// file is never taken for an empty one and a tree built from it stays shallow.
class TSettingsXmlReader {
public:
    // Far deeper than these files ever go (the settings 4 levels, the
    // registry 6 and a level per subkey), shallow enough that their trees
    // are freed and written back without stack or size trouble.
    static constexpr int kMaxDepth = 32;
    // Far larger than these files ever grow (a few kilobytes: a value or
    // entry takes a line or two), small enough that reading one, whatever it
    // holds, takes a moment and a bounded amount of memory. A larger file is
    // refused before anything of it is read.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    // kind: the file as the messages name it after an article, for instance
    // "archivo del registro".
    TSettingsXmlReader(const QString &fileName, const QString &kind, const QString &rootName);

    // Moves to the next token; false after the end of the document.
    bool ReadNext();
    // At a start element: its text, up to its end element (then the current token).
    QString ReadElementText();
    const QXmlStreamReader &Xml() const { return xml_; }
    // Elements open at the current token (0 outside the root element; an
    // end element counts as closed).
    int Depth() const { return depth_; }

private:
    [[noreturn]] void Damaged(const QString &reason) const;
    void CheckError() const;

    QString fileName_;
    QString kind_;
    QString rootName_;
    QFile file_;
    QXmlStreamReader xml_;
    int depth_ = 0;      // elements open at the current token
    bool sawRoot_ = false;
};

// What tells one state of a file from another without reading it: whether
// it is there, its device and inode, size, kind and time of change. Such a
// file is read again only when its stamp changed.
class TFileStamp {
public:
    // The stamp of what the path names now (following links).
    static TFileStamp Of(const QString &path);
    bool Exists() const { return exists_; }
    bool operator==(const TFileStamp &other) const = default;

private:
    bool exists_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    qint64 size_ = 0;
    quint32 mode_ = 0;
    qint64 modifiedSeconds_ = 0;
    qint64 modifiedNanoseconds_ = 0;
};

// Writes such a file laid out as the program always has (a line per element,
// two blanks of indent per level) down to kMaxLaidOutLevel; deeper elements
// follow one another on their parent's line. A deep file so keeps about the
// size it was read with, where the indent would make it grow with the square
// of its depth. Attributes and text go through Xml().
class TSettingsXmlWriter {
public:
    // Deeper than any element the program writes itself (the root is level 0).
    static constexpr size_t kMaxLaidOutLevel = 8;

    // Writes the XML declaration (version 1.0, UTF-8) into out.
    explicit TSettingsXmlWriter(QByteArray *out);

    void StartElement(const QString &name);
    // A comment on a line of its own, at the level of the elements beside it.
    void Comment(const QString &text);
    void EndElement();
    // Closes the document with a line end.
    void EndDocument();
    // Raises Exception when the document written is larger than a reader
    // takes (kMaxFileSize), so that no save leaves a file the program refuses.
    void CheckSize() const;
    QXmlStreamWriter &Xml() { return xml_; }

private:
    void NewLine(size_t level);

    QByteArray *out_;
    QXmlStreamWriter xml_;
    std::vector<bool> hasChildren_; // per open element: whether an element was written inside it
};
