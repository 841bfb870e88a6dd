// A multipart/form-data body built in memory: plain text fields and file parts, in the order they
// are added.
//
// A file name goes into a header line of its part, so a quote or a backslash in it is escaped and
// CR and LF are dropped: a name can never end the line or add a header of its own. Field names are
// ours and plain.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class VXMultipartForm {
public:
    // A fresh random boundary.
    VXMultipartForm();
    // A fixed boundary (tests pin the bytes).
    explicit VXMultipartForm(QByteArray boundary) : _boundary(std::move(boundary)) {}

    void addField(const QByteArray& name, const QString& value);
    void addFile(const QByteArray& name, const QString& fileName, const QByteArray& data,
                 const QByteArray& contentType = "application/octet-stream");

    const QByteArray& boundary() const { return _boundary; }
    // "multipart/form-data; boundary=..."
    QByteArray contentType() const;
    QByteArray body() const;
    int partCount() const { return int(_parts.size()); }

    // The file name as it stands in the Content-Disposition line (between its quotes).
    static QByteArray quotedFileName(const QString& fileName);

private:
    struct Part {
        QByteArray name;
        bool isFile = false;
        QString fileName;
        QByteArray contentType;
        QByteArray data;
    };
    QByteArray _boundary;
    QList<Part> _parts;
};
