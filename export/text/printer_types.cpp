/*
 * Keeps a table of printer types, each a named list of commands with an on and an off byte
 * sequence and an enabled flag. BuiltIn fills the table through AddPrinterType and
 * AddPrinterCommand, and both stop silently at MaxTypes and MaxCommands. InitString turns a type's
 * current flags into the bytes sent ahead of a job. SettingsFile and ReadSettingsFile store and
 * restore those flags as text lines, matched to the commands by position alone, so the order in
 * which commands are added is part of the stored format.
 */
#include "export/text/printer_types.h"

#include "core/exception.h"

#include <QList>

namespace {

// Appends the values one byte at a time, so a sequence holding a zero byte keeps its full length,
// where a C-string literal would end at the first zero.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray out;
    for (unsigned char c : values)
        out.append(char(c));
    return out;
}

constexpr unsigned char Esc = 0x1B;

} // namespace

// NONE takes index 0 and has no commands, so its init string is empty; each later type gets the
// next index in call order, and that index is what a settings file stores.
TfrxPrinterTypes TfrxPrinterTypes::BuiltIn()
{
    TfrxPrinterTypes table;
    table.AddPrinterType("NONE");

    // The type names and "Condenced" are spelled as stored settings and
    // earlier files have them.
    const int epson = table.AddPrinterType("EPSON ESC/P2 Matrix/Stylus)");
    // Every command starts disabled, so until a settings file turns it on InitString emits its off
    // sequence, and a command with an empty off sequence adds nothing.
    table.AddPrinterCommand(epson, "Reset", bytes({Esc, 0x40}), {});
    table.AddPrinterCommand(epson, "Normal", bytes({Esc, 0x78, 0x00}), {});
    table.AddPrinterCommand(epson, "Pica", bytes({Esc, 0x78, 0x01, Esc, 0x6B, 0x00}), {});
    table.AddPrinterCommand(epson, "Elite", bytes({Esc, 0x78, 0x01, Esc, 0x6B, 0x01}), {});
    table.AddPrinterCommand(epson, "Condensed", bytes({0x0F}), bytes({0x12}));
    table.AddPrinterCommand(epson, "Bold", bytes({Esc, 0x47}), bytes({Esc, 0x48}));
    table.AddPrinterCommand(epson, "Italic", bytes({Esc, 0x34}), bytes({Esc, 0x35}));
    table.AddPrinterCommand(epson, "Wide", bytes({Esc, 0x57, 0x01}), bytes({Esc, 0x57, 0x00}));
    table.AddPrinterCommand(epson, "12cpi", bytes({Esc, 0x4D}), bytes({Esc, 0x50}));
    table.AddPrinterCommand(epson, "Linefeed 1/8\"", bytes({Esc, 0x30}), {});
    table.AddPrinterCommand(epson, "Linefeed 7/72\"", bytes({Esc, 0x31}), {});
    table.AddPrinterCommand(epson, "Linefeed 1/6\"", bytes({Esc, 0x32}), {});

    const int hp = table.AddPrinterType("HP PCL (LaserJet/DeskJet)");
    const QByteArray esc(1, char(Esc));
    table.AddPrinterCommand(hp, "Reset", esc + "E", {});
    table.AddPrinterCommand(hp, "Landscape orientation", esc + "&l1O", esc + "&l0O");
    table.AddPrinterCommand(hp, "Italic", esc + "(s1S", esc + "(s0S");
    table.AddPrinterCommand(hp, "Bold", esc + "(s3B", esc + "(s0B");
    table.AddPrinterCommand(hp, "Draft EconoMode", esc + "(s1Q", esc + "(s2Q");
    table.AddPrinterCommand(hp, "Condenced", esc + "(s12H" + esc + "&l8D", esc + "(s10H");

    const int canon = table.AddPrinterType("CANON/IBM (Matrix)");
    table.AddPrinterCommand(canon, "Reset", bytes({Esc, 0x40}), {});
    table.AddPrinterCommand(canon, "Normal", bytes({Esc, 0x78, 0x00}), {});
    table.AddPrinterCommand(canon, "Pica", esc + "0I", {});
    table.AddPrinterCommand(canon, "Elite", esc + "8I", {});
    table.AddPrinterCommand(canon, "Condensed", bytes({0x0F}), bytes({0x12}));
    table.AddPrinterCommand(canon, "Bold", bytes({Esc, 0x47}), bytes({Esc, 0x48}));
    table.AddPrinterCommand(canon, "Italic", bytes({Esc, 0x34}), bytes({Esc, 0x35}));
    table.AddPrinterCommand(canon, "12cpi", bytes({Esc, 0x4D}), bytes({Esc, 0x50}));
    return table;
}

int TfrxPrinterTypes::AddPrinterType(const QByteArray& name)
{
    // Refuses a seventeenth type; BuiltIn does not check for -1, and the range test in
    // AddPrinterCommand then drops every command added with it.
    if (int(types_.size()) >= MaxTypes)
        return -1;
    types_.push_back({name, {}});
    return int(types_.size()) - 1;
}

void TfrxPrinterTypes::AddPrinterCommand(int type, const QByteArray& name, const QByteArray& on, const QByteArray& off)
{
    if (type < 0 || type >= PrinterTypeCount())
        return;
    std::vector<TfrxPrinterCommand>& commands = types_[std::size_t(type)].Commands;
    if (int(commands.size()) >= MaxCommands)
        return;
    commands.push_back({name, on, off, false});
}

QByteArray TfrxPrinterTypes::InitString(int type) const
{
    QByteArray out;
    if (type < 0 || type >= PrinterTypeCount())
        return out;
    for (const TfrxPrinterCommand& command : types_[std::size_t(type)].Commands)
        out += command.Enabled ? command.SequenceOn : command.SequenceOff;
    return out;
}

QByteArray TfrxPrinterTypes::SettingsFile(int type) const
{
    QByteArray out = QByteArray::number(type) + "\r\n";
    if (type < 0 || type >= PrinterTypeCount())
        return out;
    for (const TfrxPrinterCommand& command : types_[std::size_t(type)].Commands)
        out += command.Enabled ? "True\r\n" : "False\r\n";
    return out;
}

int TfrxPrinterTypes::ReadSettingsFile(const QByteArray& content)
{
    QList<QByteArray> lines = content.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // A file ending in a line break has no line after it.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    const QByteArray first = lines.value(0);
    bool ok = false;
    const int type = first.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(first.left(64))));
    if (type < 0 || type >= PrinterTypeCount())
        throw Exception(QStringLiteral("The printer settings name printer type %1; the types are numbered 0 to %2")
                            .arg(type)
                            .arg(PrinterTypeCount() - 1));
    // Nothing has changed before this point, so either exception leaves every flag as it was.
    std::vector<TfrxPrinterCommand>& commands = types_[std::size_t(type)].Commands;
    for (std::size_t i = 0; i < commands.size() && qsizetype(i) + 1 < lines.size(); ++i)
        commands[i].Enabled = lines[qsizetype(i) + 1].contains("True");
    return type;
}
