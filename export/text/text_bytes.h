// Text lines as the bytes of a text file in a single-byte code page (the
// ANSI page 1251, or the OEM page 866 for programs of the console).
#pragma once

#include <QByteArray>
#include <QStringView>

// The line in the code page. A character the page cannot hold is written as
// "?", the one replacement, so that a reader sees that something was there;
// signs that stand for degrees (the ordinal º and the ring ˚ that texts such
// as " ºС" use in its place) are written as the page's own degree sign "°"
// instead. Letters given as a base and a combining mark count as the one
// letter they make ("й").
QByteArray TextFileBytes(QStringView line, int codePage);
