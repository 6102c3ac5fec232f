#pragma once

#include <span>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace plv {

class TfrmMain;

// A command of the main window, called with the chosen item as Sender.
using TMenuHandler = void (TfrmMain::*)(QAction* Sender);

// One item of a menu, as data. Captions are written as the menu shows them with "&&" for one "&"
// (and no accelerator key); "-" makes a separator.
struct TMenuItemSpec {
  const char* Name;
  const char* Caption;
  bool Enabled = true;
  bool Checked = false;
  bool Default = false;  // drawn bold
  bool Radio = false;    // radio items of one submenu exclude each other
  int Tag = 0;
  TMenuHandler OnClick = nullptr;  // nullptr: the item does nothing (yet)
  std::span<const TMenuItemSpec> Items = {};  // a submenu when not empty
};

// The whole tree of the main window's context menu PopUpMenu1, top level first.
std::span<const TMenuItemSpec> PopUpMenu1Items();

// Builds a menu from the tree: one QAction per item, its object name the item's name (a submenu's
// menuAction() carries it), its Tag and caption kept as the properties "Tag" and "Caption".
// Choosing an item calls its handler on target.
QMenu* BuildMenu(std::span<const TMenuItemSpec> items, TfrmMain& target, QWidget* parent);

// The item of that name anywhere in the menu; nullptr when there is none.
QAction* FindMenuItem(const QMenu& menu, const std::string& name);

// The menu a submenu item opens; nullptr for a plain item.
QMenu* SubmenuOf(const QMenu& menu, const std::string& name);

int TagOf(const QAction* item);
void SetTag(QAction* item, int tag);
std::string CaptionOf(const QAction* item);

// A radio item is checked only by code, never by itself when it is chosen: choosing it leaves
// every check mark as code last set it, and its handler decides. Set check marks through here.
void SetItemChecked(QAction* item, bool checked = true);

}  // namespace plv
