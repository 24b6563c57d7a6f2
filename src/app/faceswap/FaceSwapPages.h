#pragma once

class PageRegistry;

// Plugs the face-swap workflow into the window: the new-task page and its preview, the task list
// and a task's detail page, the reload after each refresh of the signed-in user, the upload
// progress panel, the sidebar counts and the tasks that links look up. Called by main() before
// the window is built.
void registerFaceSwapPages(PageRegistry &pages);
