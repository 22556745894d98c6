// The files of one export pass that writes several (a picture per page):
// each is written beside its target as a ReplacingFile, and all are put
// in place together when the pass has succeeded. A pass that fails or is
// cancelled leaves no file behind and every earlier file as it was.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;
class ReplacingFile;

class StagedFiles {
public:
    StagedFiles();
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Opens the next file, to become `target`. Raises Exception naming the
    // target when its folder refuses the file.
    QIODevice& Begin(const QString& target);
    // Closes the file begun last; raises Exception when what was written
    // could not all be stored (a full disk shows here at the latest).
    void End();
    // Puts every file in place (replacing what was there) and returns their
    // names in order. Raises Exception when one cannot be moved.
    QStringList Commit();
    // Deletes every file not yet put in place.
    void Discard();

private:
    struct Staged {
        std::unique_ptr<ReplacingFile> file;
        QString target; // as named
    };
    std::vector<Staged> files_;
};
