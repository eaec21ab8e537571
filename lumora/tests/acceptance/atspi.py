"""What the acceptance scripts of this folder use to drive the programs as a person would: their windows are
read through the accessibility bus (AT-SPI, with pyatspi), so that texts, roles and states come from the widgets
themselves, and driven with real key and pointer events (xdotool). The scripts run on the private desktop that
run-session.sh makes."""
import os
import re
import signal
import subprocess
import tempfile
import time
from collections import deque

try:
    import gi
    gi.require_version('Atspi', '2.0')
    from gi.repository import Atspi
    import pyatspi
except (ImportError, ValueError) as fault:
    raise SystemExit('pyatspi cannot be loaded (%s): install python3-pyatspi and run the script through '
                     'run-session.sh, which uses /usr/bin/python3' % fault)

XDOTOOL = '/usr/bin/xdotool'
_programs = []  # (process, log path) of each program start() started


def _xdotool(*arguments):
    return subprocess.run([XDOTOOL, *arguments], capture_output=True, text=True, timeout=20, check=True).stdout


def wait_until(condition, timeout=5.0):
    """Calls condition until it answers something true, and returns that; an exception counts as not yet, since
    an object may go away while the program changes its windows."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            answer = condition()
            if answer:
                return answer
        except Exception as fault:
            last = fault
        if time.monotonic() > deadline:
            raise TimeoutError('still not so after %.1f s%s' % (timeout, ' (last: %r)' % last if last else ''))
        time.sleep(0.05)


# ------------------------------------------------------------------------------------------------- programs

def start(command, env=None, cwd=None):
    """Starts a program on the desktop with env added to the environment; its output goes to a log in the
    session's scratch folder, which run-session.sh shows when the script fails."""
    environment = dict(os.environ)
    environment.update(env or {})
    log = os.path.join(tempfile.gettempdir(), 'program-%d.log' % (len(_programs) + 1))
    with open(log, 'ab') as output:
        process = subprocess.Popen(command, env=environment, cwd=cwd, stdin=subprocess.DEVNULL, stdout=output,
                                   stderr=subprocess.STDOUT)
    _programs.append((process, log))
    return process


def stop():
    """Ends the programs start() started, the last one first: SIGTERM, then SIGKILL after five seconds."""
    for process, _ in reversed(_programs):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


# ------------------------------------------------------------------------------------------------- reading

def role_of(accessible):
    return accessible.getRoleName()


def states_of(accessible):
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def text_of(accessible):
    """The content of an editable or other text object; '' for an object without text."""
    try:
        return accessible.queryText().getText(0, -1) or ''
    except NotImplementedError:
        return ''


def _children(accessible):
    children = []
    for i in range(accessible.childCount):
        try:
            child = accessible.getChildAtIndex(i)
        except Exception:  # gone while the program changes its windows
            continue
        if child is not None:
            children.append(child)
    return children


def _descendants(root, max_nodes, breadth_first):
    waiting = deque(_children(root))
    for _ in range(max_nodes):
        if not waiting:
            return
        accessible = waiting.popleft()
        yield accessible
        if breadth_first:
            waiting.extend(_children(accessible))
        else:
            waiting.extendleft(reversed(_children(accessible)))


def find(root, role=None, max_nodes=20000):
    """The objects under root, of that AT-SPI role ('text', 'list', 'list item', 'push button', ...) or all of
    them, in document order; max_nodes bounds the objects looked at."""
    return [a for a in _descendants(root, max_nodes, breadth_first=False) if role is None or role_of(a) == role]


def find_one(root, role):
    """The object of that role nearest to root (breadth first)."""
    for accessible in _descendants(root, 20000, breadth_first=True):
        if role_of(accessible) == role:
            return accessible
    raise LookupError('no %s under %r' % (role, root.name))


def _windows(process):
    desktop = pyatspi.Registry.getDesktop(0)
    for application in _children(desktop):
        if application.get_process_id() != process.pid:
            continue
        # Names, states and children are read afresh each time rather than from libatspi's cache.
        application.set_cache_mask(Atspi.Cache.NONE)
        yield from _children(application)


def wait_window(title, proc, timeout=10.0):
    """The top-level window of the program proc whose title matches the regular expression title."""
    pattern = re.compile(title)
    deadline = time.monotonic() + timeout
    while True:
        for window in _windows(proc):
            if pattern.search(window.name or ''):
                return window
        if proc.poll() is not None:
            log = next(path for process, path in _programs if process is proc)
            raise RuntimeError('the program ended (exit code %s) before a window %r showed; see %s'
                               % (proc.returncode, title, os.path.basename(log)))
        if time.monotonic() > deadline:
            raise TimeoutError('no window %r after %.0f s' % (title, timeout))
        time.sleep(0.1)


def _window_of(accessible):
    while True:
        parent = accessible.parent
        if parent is None or parent.getRole() == pyatspi.ROLE_APPLICATION:
            return accessible
        accessible = parent


# ------------------------------------------------------------------------------------------------- acting

def focus_window(window):
    """Raises the window and gives it the keyboard: without a window manager nothing else does."""
    window = _window_of(window)
    title = window.name
    found = _xdotool('search', '--onlyvisible', '--pid', str(window.get_process_id())).split()
    matching = [w for w in found if _xdotool('getwindowname', w).rstrip('\n') == title]
    if not matching:
        raise LookupError('no X window titled %r' % title)
    _xdotool('windowraise', matching[0])
    _xdotool('windowfocus', '--sync', matching[0])
    wait_until(lambda: 'active' in states_of(window), 3)


def press(keys):
    """Presses keys in xdotool's names ('Return', 'Tab', 'alt+Left') on the window that has the keyboard."""
    _xdotool('key', '--delay', '30', keys)
    time.sleep(0.05)


def type_text(accessible, text, clear=False):
    """Types text into the widget, after selecting and deleting what it held if clear. Only ASCII: xdotool
    types other characters through keys it maps for a moment, which the program may read too late."""
    if not text.isascii():
        raise ValueError('type_text types ASCII only, not %r' % text)
    focus_window(accessible)
    if 'focused' not in states_of(accessible):
        click(accessible)
        wait_until(lambda: 'focused' in states_of(accessible), 3)
    if clear:
        _xdotool('key', '--delay', '30', 'ctrl+a', 'BackSpace')
    _xdotool('type', '--delay', '20', text)
    time.sleep(0.05)


def click(accessible, count=1):
    """Clicks the middle of the object with the pointer, count times."""
    area = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if area.width <= 0 or area.height <= 0 or 'showing' not in states_of(accessible):
        raise RuntimeError('%s %r is not on the screen' % (role_of(accessible), accessible.name))
    x, y = area.x + area.width // 2, area.y + area.height // 2
    _xdotool('mousemove', str(x), str(y), 'click', '--repeat', str(count), '--delay', '80', '1')
    time.sleep(0.05)


def double_click(accessible):
    focus_window(accessible)
    click(accessible, count=2)
