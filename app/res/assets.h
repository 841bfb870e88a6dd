// The files of the model-to-capture conversion in the application-support folder.
#pragma once

#include <QString>

class Assets {
public:
    // The application-support folder; tests point it at a folder of their own ("" restores it).
    static QString supportFolder();
    static void setSupportFolder(const QString& folder);

    // Copies the app's test-signal asset (the last "assets/wavs/<name>.wav" in name order) to
    // "<support>/wavs/<name>.wav", replacing an older copy, and returns that path; "" when there
    // is no such asset or it could not be copied. <name> ends at the asset name's first ".".
    static QString getNamInputWavPath();
    // "<support>/wavs/outputFile.wav", removed and made again empty.
    static QString getNamOutputWavPath();
    // "<support>/clo/cloFile.clo", removed and made again empty.
    static QString getCloPath();
};
