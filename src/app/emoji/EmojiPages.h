#pragma once

class PageRegistry;

// Plugs the sticker pages into the window: the prompt page, the user's and the community's lists,
// the sticker page, the sidebar counts and the tasks the "emojitasks" links look up. Called by
// main() before the window is built.
void registerEmojiPages(PageRegistry &pages);
