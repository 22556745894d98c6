// Our properties dialog: the printer's paper sources and the duplex values
// a device takes.
#include "recording_printer.h"

#include "printing/printer_properties_dialog.h"

#include <QComboBox>

#include <gtest/gtest.h>

// With two bins added, the bin combo holds three entries, the first being the default entry. The
// dialog opens on the bin and duplex values already set on the printer, and ChosenBin and
// ChosenDuplex map combo positions back to device numbers.
TEST(PrinterProperties, ChoicesAreDeviceNumbers)
{
    RecordingPrinter printer;
    printer.AddBin(QStringLiteral("tray-1"), 256);
    printer.AddBin(QStringLiteral("manual"), 4);
    printer.Bin = 4;
    printer.Duplex = ddHorizontal;
    TfrxPrinterPropertiesDialog d(printer);
    EXPECT_EQ(d.BinBox()->count(), 3);
    EXPECT_EQ(d.BinBox()->itemText(0), QStringLiteral("По умолчанию"));
    EXPECT_EQ(d.ChosenBin(), 4) << "opens on the source chosen before";
    EXPECT_EQ(d.ChosenDuplex(), ddHorizontal);

    struct Case {
        int binIndex, duplexIndex;
        int bin, duplex;
        const char* why;
    };
    // Bin position 0 maps to 7 and duplex position 0 maps to -1, the device's own setting. Duplex
    // position 3 gives simplex, which is a separate entry from that default.
    const Case cases[] = {
        {0, 0, 7, -1, "the automatic source and the device's own duplex"},
        {1, 1, 256, ddVertical, "a source of the queue; long-edge duplex"},
        {2, 3, 4, ddSimplex, "one-sided is a choice of its own, not the default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        d.BinBox()->setCurrentIndex(c.binIndex);
        d.DuplexBox()->setCurrentIndex(c.duplexIndex);
        EXPECT_EQ(d.ChosenBin(), c.bin);
        EXPECT_EQ(d.ChosenDuplex(), c.duplex);
    }
}
