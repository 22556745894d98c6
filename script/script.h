// The unit of scripting: a program's source text and language, the symbols
// it can refer to, the compiled program and the state of a running program.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TfsScript;

// Supplies the source (or ready intermediate text) of an included unit.
using TfsGetUnitEvent = std::function<void(TfsScript& sender, const QString& unitName, QString& unitText)>;

class TfsScript {
public:
    explicit TfsScript(TfsScript* parent = nullptr);
    ~TfsScript();
    TfsScript(const TfsScript&) = delete;
    TfsScript& operator=(const TfsScript&) = delete;

    QStringList Lines;
    QString SyntaxType = QStringLiteral("PascalScript");
    TfsGetUnitEvent OnGetILUnit;
    TfsGetUnitEvent OnGetUnit;

    // Result of the last compilation; the position is "line:column".
    QString ErrorMsg;
    QString ErrorPos;
    QString ErrorUnit;
    // Identifiers may also use every character from code 128 up.
    bool ExtendedCharset = false;
    // Folders searched for included units; starts with the current folder.
    QStringList IncludePath{QString()};

    TfsScript* Parent() const { return parent_; }
    void SetParent(TfsScript* parent) { parent_ = parent; }

    // The source as one text: every line followed by CR LF.
    QString Text() const;
    // Compiles Lines in SyntaxType; the result is in ErrorMsg/ErrorPos/ErrorUnit.
    bool CompileProgram();

private:
    TfsScript* parent_;
};
