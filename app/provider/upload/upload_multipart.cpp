/*
 * Collects parts in memory and joins them into one multipart/form-data body, closed by the final
 * boundary. contentType() and body() must come from the same object, since the receiver splits the
 * body at the boundary named in the header.
 */
#include "provider/upload/upload_multipart.h"

#include <QRandomGenerator>

VXMultipartForm::VXMultipartForm()
{
    QByteArray random(16, Qt::Uninitialized);
    // The 16 bytes are filled as 16 / 4 = 4 values of 32 bits and become 32 hex digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    _boundary = QByteArrayLiteral("----vxform") + random.toHex();
}

void VXMultipartForm::addField(const QByteArray& name, const QString& value)
{
    _parts.append(Part{name, false, QString(), QByteArray(), value.toUtf8()});
}

void VXMultipartForm::addFile(const QByteArray& name, const QString& fileName, const QByteArray& data,
                              const QByteArray& contentType)
{
    _parts.append(Part{name, true, fileName, contentType, data});
}

QByteArray VXMultipartForm::contentType() const { return QByteArrayLiteral("multipart/form-data; boundary=") + _boundary; }

QByteArray VXMultipartForm::quotedFileName(const QString& fileName)
{
    QByteArray out;
    for (const char c : fileName.toUtf8()) {
        if (c == '\r' || c == '\n')
            continue;
        // Working on bytes is enough: in UTF-8 no byte of a multi-byte character equals a quote,
        // backslash, CR or LF.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

QByteArray VXMultipartForm::body() const
{
    QByteArray out;
    for (const Part& part : _parts) {
        out += "--" + _boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + part.name + '"';
        if (part.isFile) {
            out += "; filename=\"" + quotedFileName(part.fileName) + '"';
            out += "\r\nContent-Type: " + part.contentType;
        }
        // The empty line ends the part's headers. The line break after the data belongs to the
        // next boundary, not to the content.
        out += "\r\n\r\n";
        out += part.data;
        out += "\r\n";
    }
    out += "--" + _boundary + "--\r\n";
    return out;
}
