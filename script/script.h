// The unit of scripting: a program's source text and language, the symbol
// table naming everything a program can refer to, and the compile entry
// point. Scripts form chains: a script's parent is searched after it.
#pragma once

#include "core/variant.h"
#include "script/class_members.h"
#include "script/custom_variable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class ClassInfo;
class Persistent;
class TfsClassVariable;
class TfsRTTIModule;
class TfsRunBudget;
class TfsScript;
class TfsStatement;

// Supplies the source (or ready intermediate text) of an included unit.
using TfsGetUnitEvent = std::function<void(TfsScript& sender, const QString& unitName, QString& unitText)>;
using TfsRunLineEvent = std::function<void(TfsScript& sender, const QString& unitName, const QString& sourcePos)>;

class TfsScript {
public:
    explicit TfsScript(TfsScript* parent = nullptr);
    ~TfsScript();
    TfsScript(const TfsScript&) = delete;
    TfsScript& operator=(const TfsScript&) = delete;

    // Published properties and events.
    QStringList Lines;
    QString SyntaxType = QStringLiteral("PascalScript");
    TfsGetUnitEvent OnGetILUnit;
    TfsGetUnitEvent OnGetUnit;
    TfsRunLineEvent OnRunLine;
    TfsGetVariableValueEvent OnGetVarValue;

    // Result of the last compilation; the position is "line:column".
    QString ErrorMsg;
    QString ErrorPos;
    QString ErrorUnit;
    // Identifiers may also use every character from code 128 up.
    bool ExtendedCharset = false;
    // Folders searched for included units; starts with the current folder.
    QStringList IncludePath{QString()};
    // Asked with the path of a unit's file before it is read: answers the
    // path to read, or raises Exception when the script may not read that
    // file. Looked up through the parent chain, so that the expressions
    // compiled under a program are held to the same files.
    std::function<QString(const QString& fileName)> OnCheckFileAccess;
    // Class members unknown at compile time are resolved at run time.
    bool UseClassLateBinding = false;
    QStringList Macros;

    // State of a running program, set and examined by the statements.
    bool BreakFlag = false;
    bool ContinueFlag = false;
    bool ExitFlag = false;
    bool Terminated = false;
    bool IsRunning = false;
    bool MainProg = false;
    TfsScript* ProgRunning = nullptr;
    // Script procedure calls in progress, counted on the outermost script.
    int CallDepth = 0;
    // Argument values of calls being made, on the outermost script.
    std::vector<Variant> ArgumentStack;
    // What the host allows a run, set on the outermost script; none when null.
    TfsRunBudget* Budget = nullptr;
    // The budget of the outermost script of this one's chain.
    TfsRunBudget* RunBudget() const
    {
        const TfsScript* s = this;
        while (s->parent_)
            s = s->parent_;
        return s->Budget;
    }

    TfsScript* Parent() const { return parent_; }
    void SetParent(TfsScript* parent) { parent_ = parent; }

    // Stamped on every symbol added while set; LibraryOwner() marks the library's.
    const void* AddedBy = nullptr;
    static const void* LibraryOwner();

    // The symbol table: sorted by name without regard to case; of several
    // symbols with one name the one added last is found.
    void AddSymbol(const QString& name, std::unique_ptr<TfsItemList> item);
    int SymbolCount() const { return int(symbols_.size()); }
    TfsItemList* SymbolAt(int index) const { return symbols_[size_t(index)].item.get(); }
    const QString& SymbolNameAt(int index) const { return symbols_[size_t(index)].name; }
    // Takes the symbol out of the table without freeing it.
    std::unique_ptr<TfsItemList> RemoveSymbol(TfsItemList* item);
    TfsCustomVariable* FindLocalSymbol(const QString& name) const;
    TfsCustomVariable* FindSymbol(const QString& name) const;
    TfsClassVariable* FindClassSymbol(const QString& name) const;
    // The kind a registered type name stands for; Class for any other name.
    TfsVarType TypeKind(const QString& typeName) const;

    TfsClassVariable* DefineClass(const ClassInfo* classRef, const QString& ancestor);
    TfsCustomVariable* DefineConstant(const QString& name, const QString& typeName, const Variant& value);
    void DefineEnum(const QString& typeName, const QString& names);
    void DefineEnumSet(const QString& typeName, const QString& names);
    TfsMethodHelper* DefineMethod(const QString& syntax, TfsCallMethod callback, const QString& category = {},
                                  const QString& description = {});
    TfsMethodHelper* DefineMethodEx(const QString& syntax, TfsCallMethodNew callback, const QString& category = {},
                                    const QString& description = {});
    TfsCustomVariable* DefineObject(const QString& name, Persistent* object);
    // A form, data module or frame under its name, its class registered with
    // its owned components as members; other components only when their
    // class is registered already.
    void DefineComponent(Persistent* component);
    void DefineForm(Persistent* form) { DefineComponent(form); }
    TfsCustomVariable* DefineVariable(const QString& name, const QString& typeName, const Variant& value);
    TfsCustomVariable* DefineType(const QString& name, TfsVarType kind);
    void SetVariableValue(const QString& name, const Variant& value);
    // A method symbol built from a declaration text (not added anywhere).
    std::unique_ptr<TfsMethodHelper> CreateMethod(const QString& syntax, const ClassInfo* classRef) const;

    // The source as one text: every line followed by CR LF.
    QString Text() const;
    // Compiles Lines in SyntaxType. The outcome is in ErrorMsg, ErrorPos and
    // ErrorUnit; nothing is raised, whatever the text or the language.
    bool CompileProgram();
    // Runs the main statement list; run-time errors propagate to the caller.
    void RunProgram();
    // Runs a procedure of this script's own table with the elements of
    // `args` (an array, or nothing) as its arguments; Null for other names.
    Variant CallProcedure(const QString& name, const Variant& args = Variant());
    // As CallProcedure, then every parameter's final value goes back into `args`.
    Variant CallProcedureByRef(const QString& name, Variant& args);
    // Every statement list of the program and its procedures stops at its next statement.
    void StopProgram();
    TfsStatement& MainStatement() { return *mainStatement_; }
    void ClearProgram();
    void RemoveSymbolsAddedBy(const void* owner);

    // Lines that carry a statement, per unit name (empty for the main text).
    void RecordStatementLine(const QString& unitName, const QString& position);
    const std::map<QString, std::set<int>>& UnitLines() const { return unitLines_; }
    // Calls the first OnRunLine handler up the parent chain.
    void NotifyRunLine(const QString& unitName, const QString& position);
    // Whether any script up the parent chain has an OnRunLine handler.
    bool RunLineListened() const
    {
        for (const TfsScript* s = this; s; s = s->parent_)
            if (s->OnRunLine)
                return true;
        return false;
    }

    void LoadLibraryModules();
    void UnloadLibraryModules();
    bool LibraryLoaded() const { return libraryLoaded_; }

private:
    struct Symbol {
        QString name;
        QString key; // upper case
        std::unique_ptr<TfsItemList> item;
        std::unique_ptr<TfsRTTIModule> module;
    };
    void insertSymbol(Symbol symbol);
    template <class Pred>
    void removeSymbolsIf(Pred pred);
    void defineEnum(const QString& typeName, const QString& names, bool set);

    TfsScript* parent_;
    std::vector<Symbol> symbols_;
    // Symbols whose name holds a blank: while there are none, a name with
    // one (the text of most expressions, which are looked up as names
    // first) is known missing without a search.
    int blankKeys_ = 0;
    std::map<QString, std::set<int>> unitLines_;
    bool libraryLoaded_ = false;
    std::unique_ptr<TfsStatement> mainStatement_;
};
