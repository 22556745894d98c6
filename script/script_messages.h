// The script engine's own message texts. They start as the engine's English
// texts; once connected to the resource table they follow its loaded language.
#pragma once

#include <QString>

class TfrxResources;

struct TfsMessages {
    QString LangNotFound = QStringLiteral("Language '%s' not found");
    QString InvalidLanguage = QStringLiteral("Invalid language definition");
    QString IdRedeclared = QStringLiteral("Identifier redeclared: ");
    QString UnknownType = QStringLiteral("Unknown type: ");
    QString IncompatibleTypes = QStringLiteral("Incompatible types");
    QString IdUndeclared = QStringLiteral("Undeclared identifier: ");
    QString ClassRequired = QStringLiteral("Class type required");
    QString IndexRequired = QStringLiteral("Index required");
    QString StringError = QStringLiteral("Strings doesn't have properties or methods");
    QString ClassError = QStringLiteral("Class %s does not have a default property");
    QString ArrayRequired = QStringLiteral("Array type required");
    QString VarRequired = QStringLiteral("Variable required");
    QString NotEnoughParams = QStringLiteral("Not enough actual parameters");
    QString TooManyParams = QStringLiteral("Too many actual parameters");
    QString LeftCantAssigned = QStringLiteral("Left side cannot be assigned to");
    QString ForError = QStringLiteral("For loop variable must be numeric variable");
    QString EventError = QStringLiteral("Event handler must be a procedure");
    // Limits of this engine that the resource table has no text for.
    QString UnitNotFound = QStringLiteral("Unit '%s' not found");
    QString NestingTooDeep = QStringLiteral("Program nested too deeply");
    QString ProgramTooLarge = QStringLiteral("Program text too large");
    QString ProgramTooComplex = QStringLiteral("Program too complex to compile");
};

const TfsMessages& ScriptMessages();

// Takes the texts from the table now and after each later load of it.
void ConnectScriptMessages(TfrxResources& resources);

// Replaces the first "%s" of a message with the argument.
QString FormatMessage(const QString& message, const QString& argument);
