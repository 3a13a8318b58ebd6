#!/usr/bin/python3
# Reads the running program as a screen reader does, over the accessibility
# bus (pyatspi, the client library screen readers use), and works it through
# the same bus: every window it opens is walked, and default actions are
# invoked, never clicks. Prints each fault and exits 1 when there is one.
#   screen_reader.py
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

faults = []

# What a reader treats as a control or as text to read out.
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK, pyatspi.ROLE_LABEL,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_LIST,
    pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_IMAGE, pyatspi.ROLE_ICON,
}
# Of them, those read by their value or content rather than a name of
# their own when no label names them.
FILLED = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PROGRESS_BAR}
WINDOWS = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW}


def fault(text):
    faults.append(text)
    print("screen_reader: " + text, file=sys.stderr)


def wait_for(what, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        try:
            found = what()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.2)
    return None


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "kivo-launcher":
            return app
    return None


def showing(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def shown_descendants(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        yield child
        yield from shown_descendants(child)


def window(title, seconds=15):
    def find():
        app = program()
        if app is None:
            return None
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and showing(w) and (title is None or w.name == title):
                return w
        return None
    return wait_for(find, seconds)


def named(parent, name, role=None):
    for acc in shown_descendants(parent):
        if acc.name == name and (role is None or acc.getRole() == role):
            return acc
    return None


def speaks(text):
    return any(c.isalnum() for c in text)


def dump(acc, depth=0):
    """The tree as a reader has it, for the report of a fault."""
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        print("  " * (depth + 1) + f"{child.getRoleName()} {child.name!r}", file=sys.stderr)
        dump(child, depth + 1)


walked = []


def walk(win, label):
    """Every shown, enabled control has a name that says something."""
    before = len(faults)
    walked.append(win.name)
    if win.getRole() not in WINDOWS:
        fault(f"{label}: read as {win.getRoleName()}, not as a window")
    if not speaks(win.name):
        fault(f"{label}: the window has no name")
    count = 0
    for acc in shown_descendants(win):
        role = acc.getRole()
        if role not in CONTROLS or not acc.getState().contains(pyatspi.STATE_ENABLED):
            continue
        count += 1
        if role in FILLED and not acc.name:
            continue  # read by its content; checked where it matters
        if not speaks(acc.name):
            fault(f"{label}: a {acc.getRoleName()} reads as {acc.name!r}")
    if count == 0:
        fault(f"{label}: no control is read at all")
    if len(faults) > before:
        print(f"{label} as read:", file=sys.stderr)
        dump(win)


def press(acc, label):
    """The control's default action, as a reader's 'activate' runs it."""
    try:
        action = acc.queryAction()
    except NotImplementedError:
        fault(f"{label}: has no action")
        return False
    if action.nActions == 0 or action.getName(0) != "Press":
        fault(f"{label}: its default action is not Press")
        return False
    action.doAction(0)
    return True


def page_buttons(main):
    pane = next((a for a in shown_descendants(main) if a.getRole() == pyatspi.ROLE_LAYERED_PANE),
                None)
    if pane is None:
        return []
    return [a for a in shown_descendants(pane) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]


def check_page(main, tab_name, expected):
    tab = named(main, tab_name, pyatspi.ROLE_PAGE_TAB)
    if tab is None:
        fault(f"the category {tab_name} is not read as a page tab")
        return
    if not wait_for(lambda: tab.getState().contains(pyatspi.STATE_SELECTED), 5):
        fault(f"the shown category {tab_name} is not marked selected")
    others = [a.name for a in shown_descendants(main)
              if a.getRole() == pyatspi.ROLE_PAGE_TAB and a.name != tab_name
              and a.getState().contains(pyatspi.STATE_SELECTED)]
    if others:
        fault(f"with {tab_name} shown, {others} are marked selected too")
    names = [b.name for b in page_buttons(main)]
    doubles = sorted({n for n in names if names.count(n) > 1})
    if doubles:
        fault(f"on {tab_name} these buttons share a name: {doubles}")
    for name in expected:
        if name not in names:
            fault(f"on {tab_name} no button reads {name!r} (read: {names})")


def main():
    main_window = window("设计师UI软件Kivo-拒绝Zelta版", 30)
    if main_window is None:
        fault("the main window is not on the accessibility bus")
        return
    walk(main_window, "the main window")
    check_page(main_window, "常用软件", ["谷歌浏览器", "微信", "360极速浏览器"])
    for name in ("最小化", "最大化", "关闭", "设置"):
        if named(main_window, name, pyatspi.ROLE_PUSH_BUTTON) is None:
            fault(f"the title strip has no button read as {name}")

    # Letters typed (real keys) open the find strip, read as a find box and
    # its list of packages.
    subprocess.run(["xdotool", "type", "--delay", "80", "wx"], check=True)
    box = wait_for(lambda: named(main_window, "查找"), 5)
    results = wait_for(lambda: named(main_window, "查找结果"), 5)
    if box is None or results is None:
        fault("typing opened no find strip that a reader reads")
    else:
        items = [results.getChildAtIndex(i).name for i in range(results.childCount)]
        if "微信" not in items:
            fault(f"the find strip's list reads {items}, without 微信")
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        if not wait_for(lambda: named(main_window, "查找结果") is None, 5):
            fault("Esc left the find strip open")

    # A category's default action shows its page.
    adobe = named(main_window, "Adobe软件", pyatspi.ROLE_PAGE_TAB)
    if adobe and press(adobe, "the category Adobe软件"):
        if not wait_for(lambda: named(main_window, "PS 2023", pyatspi.ROLE_PUSH_BUTTON), 5):
            fault("the category's action did not show its page")
        walk(main_window, "the main window on Adobe软件")
        check_page(main_window, "Adobe软件", ["PS 2023", "AN 2023", "待添加 1", "待添加 12"])

    # The signed feed of the demo services fills slots of 办公软件: those icons
    # are read by the feed's captions, and a checked one says so.
    office = named(main_window, "办公软件", pyatspi.ROLE_PAGE_TAB)
    if office and press(office, "the category 办公软件"):
        checked = wait_for(lambda: next((b for b in page_buttons(main_window)
                                         if b.description == "已校验"), None), 20)
        if checked is None:
            fault("no icon of the feed on 办公软件 says it is checked")
        elif checked.name != "校验示例":
            fault(f"the checked icon reads as {checked.name!r}, not by the feed's caption")
        check_page(main_window, "办公软件", ["Office2019", "破解工具"])

    for entry in ("设置", "关于", "反馈"):
        open_from_menu(main_window, entry)

    # The video window, from its icon on the last page.
    last = named(main_window, "Kivo软件", pyatspi.ROLE_PAGE_TAB)
    if last and press(last, "the category Kivo软件"):
        video = wait_for(lambda: named(main_window, "解析视频", pyatspi.ROLE_PUSH_BUTTON), 5)
        before = open_windows()
        if video is None:
            fault("the last page has no button read as 解析视频")
        elif press(video, "解析视频"):
            opened = wait_for(lambda: [w for w in open_windows() if w not in before], 10)
            if not opened:
                fault("解析视频's action opened no window")
            for w in opened or []:
                walk(w, f"the video window ({w.name})")
                close_window(w, "the video window")
        adobe = named(main_window, "Adobe软件", pyatspi.ROLE_PAGE_TAB)
        if adobe:
            press(adobe, "the category Adobe软件")

    # A package icon's default action offers its file: the save dialogue.
    ps = named(main_window, "PS 2023", pyatspi.ROLE_PUSH_BUTTON)
    if ps and press(ps, "the icon PS 2023"):
        dialog = window("保存文件", 20)
        if dialog is None:
            fault("the icon's action brought no save dialogue")
        else:
            walk(dialog, "the save dialogue")
            cancel = named(dialog, "取消", pyatspi.ROLE_PUSH_BUTTON)
            if cancel is None:
                fault("the save dialogue has no 取消 read out")
            elif press(cancel, "the save dialogue's 取消") and not wait_for(
                    lambda: dialog not in open_windows(), 5):
                fault("the save dialogue's 取消 did not close it")

    # 关闭 asks first; its question is read too, and 取消 keeps the program.
    close = named(main_window, "关闭", pyatspi.ROLE_PUSH_BUTTON)
    if close and press(close, "关闭"):
        before_names = {main_window.name}
        confirm = wait_for(lambda: next((w for w in open_windows()
                                         if w.name not in before_names), None), 10)
        if confirm is None:
            fault("关闭's action asked nothing")
        else:
            walk(confirm, f"the close confirmation ({confirm.name})")
            cancel = named(confirm, "取消")
            if cancel is None:
                fault("the close confirmation has no 取消 read out")
            else:
                press(cancel, "the confirmation's 取消")

    # Last, as the update ends this copy: its changing texts are heard.
    check_update_announces(main_window)


def open_from_menu(main_window, entry):
    """设置's default action opens the menu; its entries open the windows."""
    settings = named(main_window, "设置", pyatspi.ROLE_PUSH_BUTTON)
    if settings is None or not press(settings, "设置"):
        return
    menu = wait_for(find_menu, 5)
    if menu is None:
        fault("设置's action opened no menu")
        return
    walk(menu, "the menu")
    item = named(menu, entry, pyatspi.ROLE_PUSH_BUTTON)
    if item is None:
        fault(f"the menu has no entry read as {entry}")
        return
    before = open_windows()
    press(item, f"the menu's {entry}")
    opened = wait_for(lambda: [w for w in open_windows() if w not in before], 10)
    if not opened:
        fault(f"the menu's {entry} opened no window")
        return
    for w in opened:
        walk(w, f"the window of {entry} ({w.name})")
        close_window(w, entry)


def check_update_announces(main_window):
    """A text that changes is announced: the update window's status and
    progress lines change as it works (it starts at once and, on the demo
    services, ends by putting a new copy in this one's place), and a reader
    hears each new text."""
    heard = []

    def note(event):
        if event.source is not None and event.source.getRole() == pyatspi.ROLE_LABEL:
            heard.append(event.source.name)

    pyatspi.Registry.registerEventListener(note, "object:property-change:accessible-name")
    try:
        settings = named(main_window, "设置", pyatspi.ROLE_PUSH_BUTTON)
        menu = press(settings, "设置") and wait_for(find_menu, 5)
        item = menu and named(menu, "更新", pyatspi.ROLE_PUSH_BUTTON)
        if not item:
            fault("the menu has no entry read as 更新")
            return
        press(item, "the menu's 更新")
        end = time.time() + 15
        context = GLib.MainContext.default()
        while time.time() < end and not heard:
            while context.iteration(False):
                pass
            time.sleep(0.05)
        if not heard:
            fault("the update window's changing texts were never announced")
        window = wait_for(lambda: window_named("更新检查"), 2)
        if window is not None:
            walk(window, "the update window")
    except GLib.GError:
        pass  # the new copy has taken this one's place: the bus says it is gone
    finally:
        pyatspi.Registry.deregisterEventListener(note, "object:property-change:accessible-name")


def window_named(title):
    return next((w for w in open_windows() if w.name == title), None)


def open_windows():
    app = program()
    if app is None:
        return []
    return [w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
            if w is not None and showing(w)]


def find_menu():
    for w in open_windows():
        if named(w, "更新", pyatspi.ROLE_PUSH_BUTTON) and named(w, "关于", pyatspi.ROLE_PUSH_BUTTON):
            return w
    return None


def close_window(w, label):
    for name in ("关闭", "取消", "确定"):
        c = named(w, name)
        if c is not None:
            press(c, f"{label}'s {name}")
            if wait_for(lambda: w not in open_windows(), 5):
                return
    fault(f"the window of {label} cannot be closed through the reader")


if __name__ == "__main__":
    main()
    print("screen_reader: windows read: " + ", ".join(dict.fromkeys(walked)))
    sys.exit(1 if faults else 0)
