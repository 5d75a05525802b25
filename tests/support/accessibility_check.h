#pragma once
// Walks a window's accessibility tree as a screen reader meets it (Qt's
// QAccessible interfaces, which the AT-SPI bridge passes on) and lists what
// the reader could not present: a window that is not a frame or dialog or
// whose name is not its caption, and unnamed fields, buttons and grids.

#include <QAccessible>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace accessibility_check {

// Roles a reader announces by name; without one the user hears only "edit"
// or "button".
inline bool needsName(QAccessible::Role role) {
  static const QSet<QAccessible::Role> roles = {
      QAccessible::EditableText, QAccessible::PushButton,   QAccessible::ButtonMenu,
      QAccessible::ButtonDropDown, QAccessible::CheckBox,   QAccessible::RadioButton,
      QAccessible::ComboBox,     QAccessible::SpinBox,      QAccessible::Table,
      QAccessible::Tree,         QAccessible::List,
  };
  return roles.contains(role);
}

// Cells and headers of a grid are named by the grid's model, not by us.
inline bool isItemView(QAccessible::Role role) {
  return role == QAccessible::Table || role == QAccessible::Tree || role == QAccessible::List;
}

inline QString describe(QAccessibleInterface* iface) {
  QObject* object = iface->object();
  QString what = object ? QString::fromLatin1(object->metaObject()->className()) : "?";
  if (object && !object->objectName().isEmpty()) what += " " + object->objectName();
  return what + " (role " + QString::number(iface->role()) + ")";
}

inline void walk(QAccessibleInterface* iface, QStringList& problems) {
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    if (!child) continue;
    const auto* widget = qobject_cast<const QWidget*>(child->object());
    if (widget && widget->isHidden()) continue;
    if (needsName(child->role()) && child->text(QAccessible::Name).trimmed().isEmpty())
      problems << "unnamed " + describe(child);
    if (!isItemView(child->role())) walk(child, problems);
  }
}

}  // namespace accessibility_check

// Empty when a screen reader can present every control of `window` by name.
inline QStringList AccessibilityProblems(QWidget* window) {
  using namespace accessibility_check;
  QStringList problems;
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window);
  if (!top) return {"no accessible interface"};
  if (top->role() != QAccessible::Window && top->role() != QAccessible::Dialog)
    problems << "top-level " + describe(top) + " is neither a frame nor a dialog";
  const QString name = top->text(QAccessible::Name);
  if (name.isEmpty() || name != window->windowTitle())
    problems << "window named \"" + name + "\", not by its caption \"" + window->windowTitle() + "\"";
  walk(top, problems);
  return problems;
}
