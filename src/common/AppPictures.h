/*
 * Keeps one list of picture names as a macro that takes another macro, X, and applies it to each
 * name. The declarations below come from that list, and the source file expands it again for the
 * accessor definitions and for the lookup table. In code, a new picture therefore needs one more X
 * line here, after which its accessor, its entry in names() and its match in byName() follow. The
 * position of the line sets its place in names(). Each line but the last must end in a backslash,
 * since the macro is one logical line.
 */
#pragma once

#include "Picture.h"

#include <QPixmap>
#include <QStringList>

// The program's own pictures, each reached through the accessor of its name. The first call
// that finds a picture keeps it; every later call returns that same object.
#define BRENVALE_APP_PICTURES(X)                                                                   \
    X(LEDdisabled)                                                                                 \
    X(LEDgreenON)                                                                                  \
    X(LEDgreenOFF)                                                                                 \
    X(LEDredON)                                                                                    \
    X(LEDredOFF)                                                                                   \
    X(LEDblueON)                                                                                   \
    X(LEDblueOFF)                                                                                  \
    X(AboutIcon)                                                                                   \
    X(quick_menu)                                                                                  \
    X(icon_new)                                                                                    \
    X(icon_open)                                                                                   \
    X(icon_save)                                                                                   \
    X(icon_print)                                                                                  \
    X(icon_connect)                                                                                \
    X(icon_disconnect)                                                                             \
    X(icon_port_commands)                                                                          \
    X(icon_port_reset)                                                                             \
    X(icon_port_break)                                                                             \
    X(icon_port_flush)                                                                             \
    X(icon_options)                                                                                \
    X(icon_send_line)                                                                              \
    X(icon_send_file)                                                                              \
    X(icon_receive_file)                                                                           \
    X(icon_file_capture)                                                                           \
    X(icon_record_start)                                                                           \
    X(icon_record_pause)                                                                           \
    X(icon_record_stop)                                                                            \
    X(icon_views)                                                                                  \
    X(icon_ascii)                                                                                  \
    X(icon_hex)                                                                                    \
    X(icon_chart)                                                                                  \
    X(icon_wrap_on)                                                                                \
    X(icon_wrap_off)                                                                               \
    X(icon_display_pause)                                                                          \
    X(icon_display_resume)                                                                         \
    X(icon_timestamps_on)                                                                          \
    X(icon_timestamps_off)                                                                         \
    X(icon_clear_data)                                                                             \
    X(icon_macros)                                                                                 \
    X(icon_help)

// Turns one list entry into a prototype, so X(icon_new) becomes "PictureRef icon_new();". The
// entry is used as a function name, which means it must be a valid C++ identifier and must not
// clash with another global name in files that include this header. The semicolon belongs to the
// macro because the list puts nothing between its entries.
#define BRENVALE_DECLARE_PICTURE(name) PictureRef name();
// Declares the accessors at global scope, outside the AppPictures namespace. The source file
// defines them there and its lookup table takes their addresses as ::name, so the three have to
// stay in the same scope. The helper macro is dropped right after, while the list macro stays
// defined for the source file to apply its own helpers. A misspelt accessor fails to compile,
// whereas a misspelt text passed to byName() gives null at run time.
BRENVALE_APP_PICTURES(BRENVALE_DECLARE_PICTURE)
#undef BRENVALE_DECLARE_PICTURE

namespace AppPictures {
// The program's icon at 64 x 64 for the About and error windows: the application's window icon,
// else the picture AboutIcon.
QPixmap applicationIcon();
// Every accessor's name, in the order above.
QStringList names();
// The accessor's picture for a name from names(); null for any other name.
PictureRef byName(const QString &name);
} // namespace AppPictures
