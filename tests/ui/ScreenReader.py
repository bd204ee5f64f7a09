#!/usr/bin/python3
"""The window as a screen reader reads it, through AT-SPI.

Starts the program, runs "Аппроксимировать" through the button's action,
then opens the chart's menu, the field A's menu and the result label's menu
with a right click (xdotool), reads every menu's items by name, activates one
item of each through AT-SPI, and reads the chart's readout as the mouse moves.
Also what Orca needs to speak: the fields' text in one run of attributes,
the status line's notifications (the readout, the integral), the chart's
menu from F10 and a field's from Shift+F10 opening on a current item without
the window told active, and the close button's name and key.
Run in a session of its own: X with a window manager and a session bus
(ScreenReader.sh). Exits 77 where AT-SPI's Python binding is missing."""
import os
import subprocess
import sys
import time

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as e:
    print("SKIP: AT-SPI's Python binding is missing (python3-gi, gir1.2-atspi-2.0):", e)
    sys.exit(77)

program = sys.argv[1]
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


# The events the program sends: a menu is not among the application's
# children (Qt leaves popups out), a screen reader learns of it by the event
# that it shows.
shown_menus = []
# What the window's status line said (a notification shows, which Orca
# speaks whatever has the focus), and the frames told active.
said = []
activated = []


def on_event(event):
    try:
        if event.type.startswith("object:state-changed:showing") and event.detail1 == 1:
            shown_menus.append(event.source)
            if event.source.get_role() == Atspi.Role.NOTIFICATION:
                said.append(event.source.get_name())
        if event.type.startswith("window:activate"):
            activated.append(event.source.get_role())
    except Exception:  # an object gone while it was read
        pass


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(find, seconds=20):
    """The first true answer of find() within `seconds`, else None."""
    end = time.monotonic() + seconds
    while True:
        pump()
        try:
            found = find()
        except Exception:  # an object gone while it was read
            found = None
        if found or time.monotonic() > end:
            return found
        time.sleep(0.1)


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def find(root, role, name=None):
    for node in walk(root):
        if node.get_role() == role and (name is None or node.get_name() == name):
            return node
    return None


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == window.pid:
            return app
    return None


def center(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    return box.x + box.width // 2, box.y + box.height // 2


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def open_menu(node, what):
    """Right-clicks `node`; the menu that shows and the names of its items."""
    shown_menus.clear()
    x, y = center(node)
    xdo("mousemove", "--sync", x, y, "click", "3")

    def shown():
        for menu in shown_menus:
            if menu.get_role() == Atspi.Role.POPUP_MENU and menu.get_child_count():
                return menu
        return None
    menu = wait_for(shown)
    check(menu is not None, what + ": a menu with items shows")
    check(not any(m.get_role() == Atspi.Role.FRAME and m.get_child_count() == 0 for m in shown_menus),
          what + ": no empty frame shows")
    if menu is None:
        return None, []
    items = [menu.get_child_at_index(i) for i in range(menu.get_child_count())]
    names = [item.get_name() for item in items if item.get_role() == Atspi.Role.MENU_ITEM]
    print("     " + what + ": " + " | ".join(names), flush=True)
    check(all(names), what + ": every item has a name")
    return menu, items


def activate(items, name, what):
    for item in items:
        if item.get_name() == name:
            check(item.get_n_actions() > 0 and item.do_action(0), what + ": «" + name + "» activated")
            return True
    check(False, what + ": an item «" + name + "»")
    return False


def closed(menu, what, by_itself=True):
    """Waits for `menu` to go; Esc ends a menu that does not go by itself."""
    gone = lambda: not menu.get_state_set().contains(Atspi.StateType.SHOWING)
    if by_itself:
        check(wait_for(gone, 5) is not None, what + ": the menu closes")
    if not gone():
        xdo("key", "Escape")
        wait_for(gone, 5)


listener = Atspi.EventListener.new(on_event)
listener.register("object:state-changed:showing")
listener.register("window:activate")
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
window = subprocess.Popen([program], env=env)
try:
    Atspi.set_timeout(5000, 10000)
    app = wait_for(application, 30)
    if not check(app is not None, "the program is on the AT-SPI bus"):
        sys.exit(1)
    frame = wait_for(lambda: find(app, Atspi.Role.FRAME))
    check(frame is not None, "the window is a frame")
    approximate = wait_for(lambda: find(app, Atspi.Role.PUSH_BUTTON, "Аппроксимировать"))
    check(approximate is not None and approximate.do_action(0), "«Аппроксимировать» pressed")
    chart = wait_for(lambda: find(app, Atspi.Role.CHART))
    check(chart is not None, "the chart is a chart")
    check(wait_for(lambda: "точ" in (chart.get_description() or "")) is not None,
          "the chart's description counts its points: " + str(chart.get_description()))

    # The chart's menu: "Узлы" toggles, read back as checked.
    menu, items = open_menu(chart, "the chart's menu")
    for name in ("Сохранить изображение…", "Сохранить точки…", "Копировать изображение", "Копировать точки",
                 "Узлы", "Погрешность", "Полином по узлам Чебышёва", "Погрешность по числу узлов…"):
        check(any(item.get_name() == name for item in items), "the chart's menu: «" + name + "» by name")
    if activate(items, "Узлы", "the chart's menu"):
        closed(menu, "the chart's menu")
        menu, items = open_menu(chart, "the chart's menu again")
        nodes = [item for item in items if item.get_name() == "Узлы"]
        check(bool(nodes) and nodes[0].get_state_set().contains(Atspi.StateType.CHECKED),
              "the chart's menu: «Узлы» reads as checked")
        if menu is not None:
            activated.clear()
            closed(menu, "the chart's menu again", by_itself=False)
            # The frame is told active again once that menu has gone; on a
            # busy machine the event may come late, so wait for it before
            # listening for what F10 says.
            wait_for(lambda: Atspi.Role.FRAME in activated, 5)

    # The chart's menu from F10: its first item current, the frame not told
    # active as the menu takes the keyboard; Right moves the readout, said.
    activated.clear()
    shown_menus.clear()
    xdo("key", "F10")
    menu = wait_for(lambda: next((m for m in shown_menus if m.get_role() == Atspi.Role.POPUP_MENU), None))
    if check(menu is not None, "F10: the chart's menu shows"):
        current = wait_for(lambda: next((menu.get_child_at_index(i) for i in range(menu.get_child_count())
                                         if menu.get_child_at_index(i).get_state_set().contains(
                                             Atspi.StateType.FOCUSED)), None), 5)
        check(current is not None, "F10: an item is current: " + str(current and current.get_name()))
        del said[:]
        xdo("key", "Right")
        check(wait_for(lambda: said and said[-1] == chart.get_description(), 5) is not None,
              "F10, Right: the readout is said: " + repr(said[-1:]))
        check(Atspi.Role.FRAME not in activated, "F10: the frame is not told active")
        closed(menu, "F10's menu", by_itself=False)

    # The field A's menu: Qt's own items, in Russian; "Выделить всё" selects the text.
    edit = [node for node in walk(frame) if node.get_role() == Atspi.Role.TEXT]
    check(len(edit) >= 4, "four fields")
    field = min(edit, key=lambda node: (center(node)[1], center(node)[0])) if edit else None
    if field is not None:
        # Read as Orca reads it: from the runs of attributes.
        # Through the Text interface: Debian 13's bindings no longer take
        # the offsets on the object itself.
        value = Atspi.Text.get_text(field, 0, Atspi.Text.get_character_count(field))
        attributes, start, end = Atspi.Text.get_attribute_run(field, 0, False)
        check(value != "" and (start, end) == (0, len(value)), "field A's text is one run: %r %d-%d" % (value, start, end))
        # Shift+F10 opens its menu on a current item.
        x, y = center(field)
        xdo("mousemove", "--sync", x, y, "click", "1")
        shown_menus.clear()
        xdo("key", "shift+F10")
        menu = wait_for(lambda: next((m for m in shown_menus if m.get_role() == Atspi.Role.POPUP_MENU), None))
        if check(menu is not None, "Shift+F10: the field's menu shows"):
            current = wait_for(lambda: next((menu.get_child_at_index(i) for i in range(menu.get_child_count())
                                             if menu.get_child_at_index(i).get_state_set().contains(
                                                 Atspi.StateType.FOCUSED)), None), 5)
            check(current is not None, "Shift+F10: an item is current: " + str(current and current.get_name()))
            closed(menu, "Shift+F10's menu", by_itself=False)

    # The close button: named by the text it shows, its letter its key.
    close = find(frame, Atspi.Role.PUSH_BUTTON, "Close")
    if check(close is not None, "the close button is named Close"):
        check("Alt+C" in (close.get_key_binding(0) or ""), "Close's key: " + repr(close.get_key_binding(0)))
    if field is not None:
        field.set_caret_offset(0)
        menu, items = open_menu(field, "the field's menu")
        check(len(items) >= 5, "the field's menu has Qt's items")
        select_all = [item.get_name() for item in items if "ыделить" in (item.get_name() or "")]
        if check(bool(select_all), "the field's menu: an item that selects all"):
            activate(items, select_all[0], "the field's menu")
            check(wait_for(lambda: field.get_n_selections() == 1) is not None, "the field's text is selected")
        if menu is not None:
            closed(menu, "the field's menu (Qt's own)", by_itself=False)

    # The result label's menu: "Сходимость…" opens the convergence window.
    integral = find(frame, Atspi.Role.PUSH_BUTTON, "Вычислить интеграл")
    check(integral is not None and integral.do_action(0), "«Вычислить интеграл» pressed")
    label = wait_for(lambda: next((node for node in walk(frame) if node.get_role() == Atspi.Role.LABEL
                                   and (node.get_name() or "").startswith("Интеграл")), None))
    check(wait_for(lambda: any(text.startswith("Интеграл=") for text in said)) is not None,
          "the integral is said: " + repr(said[-1:]))
    if check(label is not None, "the result label"):
        menu, items = open_menu(label, "the result label's menu")
        if activate(items, "Сходимость…", "the result label's menu"):
            closed(menu, "the result label's menu")

            def second_frame():
                frames = [node for node in walk(app) if node.get_role() == Atspi.Role.FRAME]
                return len(frames) >= 2
            check(wait_for(second_frame) is not None, "the convergence window is a frame")
            xdo("key", "Escape")
            wait_for(lambda: not second_frame(), 10)

    # The readout as the mouse moves over the chart, left to right.
    box = chart.get_extents(Atspi.CoordType.SCREEN)
    values, texts = [], []
    for share in (0.3, 0.5, 0.7):
        x, y = box.x + int(box.width * share), box.y + box.height // 2
        xdo("mousemove", "--sync", x, y)
        previous = texts[-1] if texts else None
        got = wait_for(lambda: (chart.get_description() or "").startswith("x = ")
                       and chart.get_description() != previous)
        text = chart.get_description() or ""
        value = chart.get_current_value()
        print("     readout at %d,%d: %r, value %r" % (x, y, text, value), flush=True)
        check(bool(got), "the readout is the chart's description at %d %%" % (share * 100))
        check(wait_for(lambda: said and said[-1] == text, 5) is not None,
              "the readout is said at %d %%" % (share * 100))
        texts.append(text)
        values.append(value)
    check(None not in values and values == sorted(values) and len(set(values)) == 3,
          "the chart's value is the readout's x, rising with the mouse: " + str(values))
finally:
    window.terminate()
    try:
        window.wait(10)
    except subprocess.TimeoutExpired:
        window.kill()

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
