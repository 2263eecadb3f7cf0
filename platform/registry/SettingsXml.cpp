/*
 * Implements the guarded reader, the file stamp and the laid-out writer for the small XML settings
 * files. The reader opens the file itself with POSIX calls, hands the descriptor to a QFile and
 * wraps QXmlStreamReader. It counts depth as tokens pass and turns every fault into an Exception
 * that names the file. TFileStamp copies the stat fields that change when the file is rewritten or
 * replaced. The writer records, for each open element, whether anything was written inside it, and
 * uses that to place line breaks and indents.
 */
#include "platform/registry/SettingsXml.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// --- reading ---

namespace {

// Why a file that exists cannot be read, as the user can act on it.
QString OpenFault(int error)
{
    // Permission errors get a plain reason; any other errno gets the system's message.
    if (error == EACCES || error == EPERM)
        return QStringLiteral("no hay permiso para leerlo");
    return SysErrorMessage(error);
}

// Opens a regular file for reading, or says why not. Opened without
// blocking, so that a FIFO or a device under the file's name is refused
// instead of waiting for a writer that never comes.
int OpenRegularFile(const QString &fileName, QString &fault)
{
    // O_CLOEXEC keeps the descriptor from passing to programs started through exec.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fault = OpenFault(errno);
        return -1;
    }
    struct stat st {};
    // A folder opens read-only without error, so it is caught here by its mode. If fstat fails, st
    // stays zeroed and the file is reported as not regular.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault = S_ISDIR(st.st_mode) ? QStringLiteral("es una carpeta") : QStringLiteral("no es un archivo regular");
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

TSettingsXmlReader::TSettingsXmlReader(const QString &fileName, const QString &kind, const QString &rootName)
    : fileName_(fileName), kind_(kind), rootName_(rootName)
{
    QString fault;
    const int fd = OpenRegularFile(fileName, fault);
    // With AutoCloseHandle the QFile closes fd later; when QFile refuses the descriptor, it is
    // closed here instead.
    if (fd < 0 || !file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) {
            fault = file_.errorString();
            ::close(fd);
        }
        throw Exception(QStringLiteral("No se puede leer el %1 \"%2\": %3.").arg(kind_, fileName_, fault));
    }
    // Measures the descriptor already opened, so the file checked is the one read: 1048577 bytes
    // are refused, 1048576 are accepted.
    if (file_.size() > kMaxFileSize)
        throw Exception(QStringLiteral("No se puede leer el %1 \"%2\": mide %3 bytes, y un archivo de ajustes "
                                       "no puede pasar de %4 bytes (1 MB).")
                            .arg(kind_, fileName_)
                            .arg(file_.size())
                            .arg(kMaxFileSize));
    xml_.setDevice(&file_);
}

bool TSettingsXmlReader::ReadNext()
{
    // QXmlStreamReader also reports atEnd after an error, so the error is raised before the end is
    // taken as normal.
    if (xml_.atEnd()) {
        CheckError();
        if (!sawRoot_)
            Damaged(QStringLiteral("no tiene elementos"));
        return false;
    }
    xml_.readNext();
    CheckError();
    if (xml_.isStartElement()) {
        // Only the first start element is compared with rootName_.
        if (!sawRoot_ && xml_.name() != rootName_)
            Damaged(QStringLiteral("su elemento principal es \"%1\" y debe ser \"%2\"").arg(xml_.name(), rootName_));
        sawRoot_ = true;
        // The 33rd nested open element raises.
        if (++depth_ > kMaxDepth)
            Damaged(QStringLiteral("sus elementos se anidan en más de %1 niveles").arg(kMaxDepth));
    } else if (xml_.isEndElement()) {
        --depth_;
    }
    return true;
}

QString TSettingsXmlReader::ReadElementText()
{
    // readElementText consumes the end element without ReadNext seeing it, hence the decrement
    // here.
    const QString text = xml_.readElementText();
    CheckError();
    --depth_;
    return text;
}

void TSettingsXmlReader::CheckError() const
{
    if (!xml_.hasError())
        return;
    QString detail = xml_.errorString();
    // Damaged's format adds its own final period, so the one ending Qt's message is dropped.
    if (detail.endsWith(QLatin1Char('.')))
        detail.chop(1);
    Damaged(QStringLiteral("no es un XML válido (línea %1, columna %2: %3)")
                .arg(xml_.lineNumber())
                .arg(xml_.columnNumber())
                .arg(detail));
}

void TSettingsXmlReader::Damaged(const QString &reason) const
{
    throw Exception(QStringLiteral("El %1 \"%2\" está dañado: %3.").arg(kind_, fileName_, reason));
}

// --- the file's stamp ---

TFileStamp TFileStamp::Of(const QString &path)
{
    TFileStamp stamp;
    struct stat st {};
    // A path that cannot be stat'ed gives the default stamp, so a file that stays missing compares
    // equal and is not read again.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists_ = true;
    stamp.device_ = quint64(st.st_dev);
    stamp.inode_ = quint64(st.st_ino);
    stamp.size_ = qint64(st.st_size);
    stamp.mode_ = quint32(st.st_mode);
    // Nanoseconds tell apart two writes within one second that leave the size and inode alike.
    stamp.modifiedSeconds_ = qint64(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds_ = qint64(st.st_mtim.tv_nsec);
    return stamp;
}

// --- writing ---

TSettingsXmlWriter::TSettingsXmlWriter(QByteArray *out) : out_(out), xml_(out)
{
    xml_.writeStartDocument(QStringLiteral("1.0"));
}

void TSettingsXmlWriter::NewLine(size_t level)
{
    // Level 3 gives a line break and six blanks; from level 9 on, nothing is added.
    if (level <= kMaxLaidOutLevel)
        xml_.writeCharacters(QLatin1Char('\n') + QString(2 * qsizetype(level), QLatin1Char(' ')));
}

void TSettingsXmlWriter::StartElement(const QString &name)
{
    // The parent now has content, so its end tag goes on a line of its own.
    if (!hasChildren_.empty())
        hasChildren_.back() = true;
    // The level is the number of open elements, so the root starts at level 0 with no indent.
    NewLine(hasChildren_.size());
    xml_.writeStartElement(name);
    hasChildren_.push_back(false);
}

void TSettingsXmlWriter::Comment(const QString &text)
{
    if (!hasChildren_.empty())
        hasChildren_.back() = true;
    NewLine(hasChildren_.size());
    xml_.writeComment(text);
}

void TSettingsXmlWriter::EndElement()
{
    // Must match an earlier StartElement. An element with no element or comment inside, such as a
    // value holding only text, closes on the line it opened.
    const bool hadChildren = hasChildren_.back();
    hasChildren_.pop_back();
    if (hadChildren)
        NewLine(hasChildren_.size());
    xml_.writeEndElement();
}

void TSettingsXmlWriter::EndDocument()
{
    while (!hasChildren_.empty())
        EndElement();
    xml_.writeEndDocument();
}

void TSettingsXmlWriter::CheckSize() const
{
    // Measures everything written so far, so it is meant to run after EndDocument.
    if (out_->size() > TSettingsXmlReader::kMaxFileSize)
        throw Exception(QStringLiteral("el archivo mediría %1 bytes, y un archivo de ajustes no puede pasar de %2 "
                                       "bytes (1 MB)")
                            .arg(out_->size())
                            .arg(TSettingsXmlReader::kMaxFileSize));
}
