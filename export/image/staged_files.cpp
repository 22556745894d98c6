#include "export/image/staged_files.h"

#include "core/exception.h"
#include "core/replacing_file.h"

StagedFiles::StagedFiles() = default;

StagedFiles::~StagedFiles()
{
    Discard();
}

QIODevice& StagedFiles::Begin(const QString& target)
{
    auto file = std::make_unique<ReplacingFile>(target);
    if (!file->Open())
        throw Exception(QStringLiteral("Cannot create file \"%1\": %2").arg(target, file->ErrorString()));
    files_.push_back({std::move(file), target});
    return files_.back().file->Device();
}

void StagedFiles::End()
{
    if (files_.empty())
        return;
    Staged& staged = files_.back();
    // On the disk page by page: a full disk shows at the page that filled it.
    if (staged.file->Device().isOpen() && !staged.file->Close())
        throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(staged.target, staged.file->ErrorString()));
}

QStringList StagedFiles::Commit()
{
    QStringList names;
    for (Staged& staged : files_) {
        if (!staged.file->Commit())
            throw Exception(QStringLiteral("Cannot write file \"%1\": %2").arg(staged.target, staged.file->ErrorString()));
        names += staged.target;
    }
    files_.clear();
    return names;
}

void StagedFiles::Discard()
{
    // Each file not yet in place deletes itself.
    files_.clear();
}
