#pragma once

#include <QString>

#include <optional>

// The desktop's clipboard, plain text only. Use from the GUI thread; copy() from another thread
// is forwarded there.
class PasteBoard
{
public:
    PasteBoard() = delete;

    // Replaces the clipboard's contents with `text` and confirms with the toast "拷贝成功".
    static void copy(const QString &text);
    // The clipboard's plain text, or nothing when it holds none.
    static std::optional<QString> paste();
};

// Whether the user is signed in to a cloud file service; there is none here.
struct CloudHelper {
    static bool isAvailable() { return false; }
};
