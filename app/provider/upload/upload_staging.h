// Where one upload form keeps its files: a folder of its own inside the editor's private,
// owner-only temporary folder (never the shared temporary folder), removed with everything in it
// when the form closes. The crop writes its covers there; each upload attempt gets a fresh
// sub-folder for the patch and capture files it reads from the processor, and the next attempt
// removes the previous one, so a retry never sees an earlier attempt's files.
#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

class VXUploadStaging {
public:
    VXUploadStaging();
    ~VXUploadStaging();
    VXUploadStaging(const VXUploadStaging&) = delete;
    VXUploadStaging& operator=(const VXUploadStaging&) = delete;

    // False when the private folder could not be made (nothing can be staged then).
    bool isValid() const;
    // The form's folder; "" when invalid.
    QString path() const;
    // A fresh, empty folder for the covers of this form (made on first use); "" when invalid.
    QString coverFolder();
    // Removes the previous attempt's folder and makes a new, empty one; "" when it cannot.
    QString newAttempt();
    QString attemptFolder() const { return _attempt; }

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QString _attempt;
    int _attempts = 0;
};
