#pragma once

#include <QTextFormat>

// Object types and format properties the markdown document carries beyond Qt's own. Each
// symbol and picture is one object character drawn by MarkdownTextObjects.
struct MarkdownFormat
{
    enum ObjectType {
        SymbolObject = QTextFormat::UserObject + 0x4d0,
        ImageObject,
    };

    enum Property {
        SymbolName = QTextFormat::UserProperty + 0x4d0, // QString: "checkmark.circle.fill", "circle", "number"
        MarkerText,                                     // QString: the number marker's text, "3."
        ImageUrl,                                       // QString: the picture's address as written
        ImageAlt,                                       // QString: its description
        TaskState,                                      // int on a block: TaskOpen or TaskDone
        FrameKind,                                      // int on a frame: a FrameValue
        ImageBlock,                                     // bool on a block holding only pictures
    };

    enum TaskValue { TaskOpen = 1, TaskDone = 2 };
    enum FrameValue { QuoteFrame = 1, CodeFrame = 2, SectionFrame = 3 };

    static constexpr const char *checkedSymbol = "checkmark.circle.fill";
    static constexpr const char *openSymbol = "circle";
    static constexpr const char *numberSymbol = "number";
};
