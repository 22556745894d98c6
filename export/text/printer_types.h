// The printer types of the dot-matrix export: for each kind of character
// printer the control sequences it understands (reset, pitch, bold, ...),
// from which the bytes that start a print job are built, and the small
// ".fpi" settings file that stores which commands are on.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct TfrxPrinterCommand {
    QByteArray Name;
    QByteArray SequenceOn;
    QByteArray SequenceOff;
    bool Enabled = false;
};

struct TfrxPrinterType {
    QByteArray Name;
    std::vector<TfrxPrinterCommand> Commands;
};

class TfrxPrinterTypes {
public:
    static constexpr int MaxTypes = 16;
    static constexpr int MaxCommands = 32;

    // The built-in table: NONE, EPSON, HP PCL and CANON/IBM with their commands.
    static TfrxPrinterTypes BuiltIn();

    // The next free type, with no commands; its index, or -1 when the table is full.
    int AddPrinterType(const QByteArray& name);
    // Appended to the type's commands, not enabled; ignored for an index
    // outside the table or a type that has all its commands.
    void AddPrinterCommand(int type, const QByteArray& name, const QByteArray& on, const QByteArray& off);

    int PrinterTypeCount() const { return int(types_.size()); }
    const TfrxPrinterType& Type(int index) const { return types_.at(std::size_t(index)); }
    TfrxPrinterType& Type(int index) { return types_.at(std::size_t(index)); }

    // For every command of the type in order, its on sequence when enabled
    // and its off sequence when not (so that a job leaves the printer in a
    // known state); empty for a type outside the table.
    QByteArray InitString(int type) const;

    // The settings file: the type index, then "True" or "False" per command
    // of that type, lines ended by CR LF.
    QByteArray SettingsFile(int type) const;
    // Reads a settings file and returns the type it names, whose commands
    // take the states it lists (commands beyond its lines keep theirs).
    // Raises EConvertError for a first line that is no whole number and
    // Exception for a type the table does not have; nothing changes then.
    int ReadSettingsFile(const QByteArray& content);

private:
    std::vector<TfrxPrinterType> types_;
};
