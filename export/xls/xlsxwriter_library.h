// The workbook writer's library, loaded the first time a workbook is
// written (see platform/shared_library.h): it brings the cryptography
// library with it, which no other export needs.
#pragma once

#include <QString>

#include <xlsxwriter.h>

#define VANTOR_XLSXWRITER_FUNCTIONS(X)                                                                            \
    X(format_set_align) X(format_set_bg_color) X(format_set_bold) X(format_set_bottom) X(format_set_font_color)  \
    X(format_set_font_name) X(format_set_font_size) X(format_set_italic) X(format_set_left)                     \
    X(format_set_num_format) X(format_set_right) X(format_set_rotation) X(format_set_text_wrap) X(format_set_top) \
    X(format_set_underline) X(lxw_strerror) X(workbook_add_format) X(workbook_add_worksheet) X(workbook_close)   \
    X(workbook_new) X(worksheet_activate) X(worksheet_gridlines) X(worksheet_insert_image_buffer_opt)           \
    X(worksheet_merge_range) X(worksheet_set_column) X(worksheet_set_h_pagebreaks) X(worksheet_set_landscape)    \
    X(worksheet_set_margins) X(worksheet_set_portrait) X(worksheet_set_row) X(worksheet_write_blank)             \
    X(worksheet_write_number) X(worksheet_write_string)

struct XlsxWriterLibrary {
#define VANTOR_XLSXWRITER_FUNCTION(name) decltype(&::name) name = nullptr;
    VANTOR_XLSXWRITER_FUNCTIONS(VANTOR_XLSXWRITER_FUNCTION)
#undef VANTOR_XLSXWRITER_FUNCTION

    // Empty when the library was loaded with all of the functions above;
    // otherwise none of them may be called.
    QString Error;
};

// The library, loaded on the first call.
const XlsxWriterLibrary& XlsxWriter();
