// The main window's context menu PopUpMenu1: the whole tree as data, and its making into Qt menus.

#include "window/context_menu.h"

#include <QActionGroup>
#include <QMenu>

#include "window/main_window.h"

namespace plv {

namespace {

using M = TfrmMain;

// A greyed placeholder submenu that can never be used: its default choice is checked.
constexpr TMenuItemSpec kFlipHorizontally[] = {
    {.Name = "Yes2", .Caption = "Yes", .Enabled = false, .Radio = true},
    {.Name = "No2", .Caption = "No", .Enabled = false, .Checked = true, .Default = true, .Radio = true},
};
// The same greyed placeholder as kFlipHorizontally, for the vertical axis.
constexpr TMenuItemSpec kFlipVertically[] = {
    {.Name = "Yes4", .Caption = "Yes", .Enabled = false, .Radio = true},
    {.Name = "No4", .Caption = "No", .Enabled = false, .Checked = true, .Default = true, .Radio = true},
};
// Each Tag holds the rotation in degrees; every item is disabled, so only 0° ever shows checked.
constexpr TMenuItemSpec kRotate[] = {
    {.Name = "mniRotate0", .Caption = "0°", .Enabled = false, .Checked = true, .Default = true, .Radio = true},
    {.Name = "mniRotate90", .Caption = "90°", .Enabled = false, .Radio = true, .Tag = 90},
    {.Name = "mniRotate180", .Caption = "180°", .Enabled = false, .Radio = true, .Tag = 180},
    {.Name = "mniRotate270", .Caption = "270°", .Enabled = false, .Radio = true, .Tag = 270},
};
// A one-item radio list: its only choice, Original, is checked and disabled.
constexpr TMenuItemSpec kBrightness[] = {
    {.Name = "mniOriginalBrightness", .Caption = "Original", .Enabled = false, .Checked = true, .Default = true,
     .Radio = true},
};
constexpr TMenuItemSpec kContrast[] = {
    {.Name = "mniOriginalContrast", .Caption = "Original", .Enabled = false, .Checked = true, .Default = true,
     .Radio = true},
};
constexpr TMenuItemSpec kGamma[] = {
    {.Name = "mniOriginalGamma", .Caption = "Original", .Enabled = false, .Checked = true, .Default = true,
     .Radio = true},
};
// Unlike the placeholders, both items are enabled. The handler receives the chosen action, and the
// check mark moves only if the handler calls SetItemChecked (see RestoreCheckMarks).
constexpr TMenuItemSpec kBlackAndWhite[] = {
    {.Name = "Yes3", .Caption = "Yes", .Radio = true, .OnClick = &M::Yes3Click},
    {.Name = "No3", .Caption = "No", .Checked = true, .Default = true, .Radio = true, .OnClick = &M::No3Click},
};

// In captions "&&" shows a single ampersand, since Qt reads a lone "&" as a mnemonic marker, and
// "-" makes a separator. Browse is a leaf, so it becomes the menu's default action.
constexpr TMenuItemSpec kImage[] = {
    {.Name = "mniBrowse", .Caption = "Browse...", .Default = true, .OnClick = &M::mniBrowseClick},
    {.Name = "mniView", .Caption = "View", .OnClick = &M::mniViewClick},
    {.Name = "N4", .Caption = "-"},
    {.Name = "mniFlipHorizontally", .Caption = "Flip Horizontally", .Enabled = false, .Items = kFlipHorizontally},
    {.Name = "mniFlipVertically", .Caption = "Flip Vertically", .Enabled = false, .Items = kFlipVertically},
    {.Name = "mniRotate", .Caption = "Rotate", .Enabled = false, .Items = kRotate},
    {.Name = "N7", .Caption = "-"},
    {.Name = "mniBrightness", .Caption = "Brightness", .Enabled = false, .Items = kBrightness},
    {.Name = "mniContrast", .Caption = "Contrast", .Enabled = false, .Items = kContrast},
    {.Name = "minGamma", .Caption = "Gamma", .Enabled = false, .Items = kGamma},
    {.Name = "mniBlackAndWhite", .Caption = "Black && White", .Items = kBlackAndWhite},
    {.Name = "N2", .Caption = "-"},
    {.Name = "mniResetPosition", .Caption = "Reset Position", .OnClick = &M::mniResetPositionClick},
};

// Each Tag is the window alpha of its level (63, not 64, for 75%).
constexpr TMenuItemSpec kTransparency[] = {
    {.Name = "mniTrans0", .Caption = "0%", .Checked = true, .Default = true, .Radio = true, .Tag = 255,
     .OnClick = &M::mniTransClick},
    {.Name = "mniTrans25", .Caption = "25%", .Radio = true, .Tag = 192, .OnClick = &M::mniTransClick},
    {.Name = "mniTrans50", .Caption = "50%", .Radio = true, .Tag = 128, .OnClick = &M::mniTransClick},
    {.Name = "mniTrans75", .Caption = "75%", .Radio = true, .Tag = 63, .OnClick = &M::mniTransClick},
};

// The frame catalogue appends a separator and one item per installed frame at start-up.
constexpr TMenuItemSpec kFrame[] = {
    {.Name = "mniGetNewFrames", .Caption = "Get New Frames", .Default = true, .OnClick = &M::mniGetNewFramesClick},
    {.Name = "mniTransparency", .Caption = "Transparency", .Items = kTransparency},
};

// Yes1 is checked in the design; the start-up check sets the real state.
constexpr TMenuItemSpec kRunAtStartUp[] = {
    {.Name = "Yes1", .Caption = "Yes", .Checked = true, .Default = true, .Radio = true, .OnClick = &M::Yes1Click},
    {.Name = "No1", .Caption = "No", .Radio = true, .OnClick = &M::No1Click},
};
constexpr TMenuItemSpec kSelfCloseDelay[] = {
    {.Name = "mniNever", .Caption = "Never", .Enabled = false, .Checked = true, .Default = true, .Radio = true},
};
// Run at Start-up is the Default but opens a submenu, so BuildMenu makes its font bold instead.
constexpr TMenuItemSpec kOptions[] = {
    {.Name = "mniRunAtStartUp", .Caption = "Run at Start-up", .Default = true, .Items = kRunAtStartUp},
    {.Name = "mniSelfCloseDelay", .Caption = "Self Close Delay", .Enabled = false, .Items = kSelfCloseDelay},
};

constexpr TMenuItemSpec kHelp[] = {
    {.Name = "mniProgramHelp", .Caption = "Program Help", .OnClick = &M::mniProgramHelpClick},
    {.Name = "mniFAQ", .Caption = "FAQ", .OnClick = &M::mniFAQClick},
    {.Name = "mniTips", .Caption = "Tips && Tricks...", .OnClick = &M::mniTipsClick},
    {.Name = "N6", .Caption = "-"},
    {.Name = "mniHomepage", .Caption = "Home Page", .OnClick = &M::mniHomepageClick},
    {.Name = "mniCheckforUpdate", .Caption = "Check for Update", .OnClick = &M::mniCheckforUpdateClick},
    {.Name = "N5", .Caption = "-"},
    {.Name = "mniAbout", .Caption = "About...", .OnClick = &M::mniAboutClick},
};

constexpr TMenuItemSpec kMore[] = {
    {.Name = "mniGetMoreProducts", .Caption = "Get More Corvantix Products", .Default = true,
     .OnClick = &M::mniGetMoreProductsClick},
    {.Name = "mniRegisterToNewsletter", .Caption = "Register to the Newsletter",
     .OnClick = &M::mniRegisterToNewsletterClick},
    {.Name = "mniSellCorvantixProducts", .Caption = "Sell Corvantix Products and Earn Money",
     .OnClick = &M::mniSellCorvantixProductsClick},
    {.Name = "mniTellaFriendSendEmail", .Caption = "Tell a Friend (Send e-mail)",
     .OnClick = &M::mniTellaFriendSendEmailClick},
};

// The root list. BuildMenu turns each Items span into a nested QMenu, so mniPicture, a Default
// that opens a submenu, is made bold by hand.
constexpr TMenuItemSpec kPopUpMenu1[] = {
    {.Name = "mniPicture", .Caption = "Image", .Default = true, .Items = kImage},
    {.Name = "mniFrame", .Caption = "Frame", .Items = kFrame},
    {.Name = "N1", .Caption = "-"},
    {.Name = "mniOptions", .Caption = "Options", .Items = kOptions},
    {.Name = "mniHelp", .Caption = "Help", .Items = kHelp},
    {.Name = "mniMore", .Caption = "More", .Items = kMore},
    {.Name = "N3", .Caption = "-"},
    {.Name = "mniHideToTry", .Caption = "Close", .OnClick = &M::mniHideToTryClick},
};

// Tag and Caption are stored as dynamic properties on each action and read back by TagOf and
// CaptionOf.
constexpr const char* kTagProperty = "Tag";
constexpr const char* kCaptionProperty = "Caption";
// The check mark as code last set it.
constexpr const char* kCheckedProperty = "plvChecked";

// Puts back the check marks of the item and its radio siblings as code last set them: Qt checks
// a chosen item by itself.
void RestoreCheckMarks(QAction* item) {
  if (!item->isCheckable()) return;
  // A radio item is taken together with all the actions of its group; a checkable item without a
  // group stands alone.
  const QList<QAction*> items = item->actionGroup() != nullptr ? item->actionGroup()->actions() : QList<QAction*>{item};
  // The remembered marks are set first, then the others are cleared. Example: No3 is remembered
  // and Yes3 is clicked. Qt checks Yes3, No3 is checked again (the exclusive group unchecks Yes3),
  // and Yes3 is cleared anyway.
  for (QAction* a : items) {
    if (a->property(kCheckedProperty).toBool()) a->setChecked(true);
  }
  for (QAction* a : items) {
    if (!a->property(kCheckedProperty).toBool()) a->setChecked(false);
  }
}

// The action's font is copied, made bold and set back, so only this item changes.
void MakeBold(QAction* item) {
  QFont font = item->font();
  font.setBold(true);
  item->setFont(font);
}

}  // namespace

std::span<const TMenuItemSpec> PopUpMenu1Items() { return kPopUpMenu1; }

QMenu* BuildMenu(std::span<const TMenuItemSpec> items, TfrmMain& target, QWidget* parent) {
  // The menu is owned by parent, and each submenu by the menu that holds it, so deleting the root
  // deletes the whole tree.
  auto* menu = new QMenu(parent);
  // There is one group per list, made on the first radio item: all radio items of one list, even
  // across separators, are exclusive siblings.
  QActionGroup* radio_items = nullptr;
  for (const TMenuItemSpec& spec : items) {
    const QString caption = QString::fromUtf8(spec.Caption);
    QAction* item = nullptr;
    if (caption == QStringLiteral("-")) {
      item = menu->addSeparator();
    } else if (!spec.Items.empty()) {
      // Recursion builds the submenu first. addMenu returns its menu action, which then gets the
      // name, tag and flags like any other item.
      QMenu* submenu = BuildMenu(spec.Items, target, menu);
      submenu->setTitle(caption);
      item = menu->addMenu(submenu);
    } else {
      item = menu->addAction(caption);
    }
    // The object name lets FindMenuItem find the item by the spec's Name.
    item->setObjectName(QString::fromUtf8(spec.Name));
    item->setProperty(kCaptionProperty, caption);
    SetTag(item, spec.Tag);
    item->setEnabled(spec.Enabled);
    if (spec.Radio) {
      if (radio_items == nullptr) radio_items = new QActionGroup(menu);
      item->setCheckable(true);
      radio_items->addAction(item);
    }
    // Checked is applied after the item joins its group, so SetItemChecked records false on the
    // siblings already in it.
    if (spec.Checked) SetItemChecked(item);
    if (spec.Default) {
      // QMenu draws its default action bold, but not when that action opens a submenu.
      if (item->menu() != nullptr) {
        MakeBold(item);
      } else {
        menu->setDefaultAction(item);
      }
    }
    // Only leaf actions get a handler. Passing &target as the context ends the connection when the
    // target is destroyed, and a null OnClick still restores the check marks.
    if (item->menu() == nullptr && !item->isSeparator()) {
      QObject::connect(item, &QAction::triggered, &target, [&target, item, handler = spec.OnClick] {
        RestoreCheckMarks(item);
        if (handler != nullptr) (target.*handler)(item);
      });
    }
  }
  return menu;
}

QAction* FindMenuItem(const QMenu& menu, const std::string& name) {
  // findChild searches recursively by default, so a name anywhere in the tree is found, including
  // the names of submenu actions.
  return menu.findChild<QAction*>(QString::fromStdString(name));
}

QMenu* SubmenuOf(const QMenu& menu, const std::string& name) {
  QAction* item = FindMenuItem(menu, name);
  // Null when the name is missing or names a leaf.
  return item != nullptr ? item->menu() : nullptr;
}

// An action with no Tag property yields 0.
int TagOf(const QAction* item) { return item->property(kTagProperty).toInt(); }
void SetTag(QAction* item, int tag) { item->setProperty(kTagProperty, tag); }

std::string CaptionOf(const QAction* item) { return item->property(kCaptionProperty).toString().toStdString(); }

void SetItemChecked(QAction* item, bool checked) {
  // Choosing an item of an exclusive group records true on it and false on every sibling.
  // Unchecking, or an item without such a group, records only that item.
  if (QActionGroup* group = item->actionGroup(); group != nullptr && checked && group->isExclusive()) {
    for (QAction* a : group->actions()) a->setProperty(kCheckedProperty, a == item);
  } else {
    item->setProperty(kCheckedProperty, checked);
  }
  // The visible mark follows the recorded one; in an exclusive group, Qt unchecks the previous
  // choice itself.
  item->setChecked(checked);
}

}  // namespace plv
