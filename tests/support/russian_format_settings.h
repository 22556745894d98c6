// A test fixture that pins the process-wide format settings to the Russian
// separators and date order the protocol uses, and restores them afterwards,
// so results do not depend on the locale of the machine running the tests.
#pragma once

#include "core/format_settings.h"

#include <gtest/gtest.h>

class RussianFormatSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = formatSettings();
        formatSettings().DecimalSeparator = QLatin1Char(',');
        formatSettings().DateSeparator = QLatin1Char('.');
        formatSettings().ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    }
    void TearDown() override { formatSettings() = saved_; }

private:
    FormatSettings saved_;
};
