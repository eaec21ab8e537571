# Run by hand on a private desktop, from the project folder after a build:
#   lumora/tests/acceptance/run-session.sh lumora/tests/acceptance/web_alt_arrows.py
# The real web engine decides which keys a page leaves unused, which the window's tests (over a recording
# control) cannot show: Alt+Left and Alt+Right from the page go back and forward, the address box keeps them,
# and Tab never stops on a tool button.
import os, shutil, sys, tempfile, time
import atspi as h

BIN = os.path.abspath('build/bin')
work = tempfile.mkdtemp(prefix='web-alt-arrows.')
home, folder = os.path.join(work, 'home'), os.path.join(work, 'folder')
os.makedirs(home)
os.makedirs(folder)
for name in ('a.txt', 'b.txt'):
    with open(os.path.join(folder, name), 'w') as f:
        f.write(name + '\n')
env = {'HOME': home, 'LUMORA_PLATFORM_ROOT': home + '/platform', 'QTWEBENGINE_DISABLE_SANDBOX': '1'}
failed = 0


def check(what, ok):
    global failed
    print(('PASS ' if ok else 'FAIL ') + what)
    failed += 0 if ok else 1


p = h.start([BIN + '/Lumora.exe'], env=env, cwd=BIN)
browse = h.wait_window(r'浏览模式', timeout=30, proc=p)
h.type_text(h.find_one(browse, role='text'), folder, clear=True)
h.press('Return')


def other_file(name):
    items = lambda: [c for l in h.find(browse, role='list') for c in h.find(l, role='list item') if c.name == name]
    h.wait_until(lambda: items(), 10)
    return items()[0]


def address(web):
    return [h.text_of(x) for x in h.find(web, role='text', max_nodes=400)]


def focused_roles(web):
    return [h.role_of(a) for a in h.find(web, max_nodes=3000) if 'focused' in h.states_of(a)]


h.double_click(other_file('a.txt'))
web = h.wait_window(r'^Web Browser', timeout=20, proc=p)
time.sleep(4)
first = address(web)
h.focus_window(browse)
h.double_click(other_file('b.txt'))
time.sleep(4)
h.focus_window(web)
time.sleep(0.5)
check('the second file is on show', address(web) == [os.path.join(folder, 'b.txt')])

# Each key is judged by the address read just before it (and a step back by the address it returns to), so
# that a key that did nothing fails its own line and lets no later line pass or fail in its place.
before_back = address(web)
h.press('alt+Left')
time.sleep(3)
after_back = address(web)
check('Alt+Left from the page goes back', after_back != before_back and after_back == first)
h.press('alt+Right')
time.sleep(3)
after_forward = address(web)
check('Alt+Right from the page goes forward', after_forward != after_back and after_forward == before_back)

h.press('Tab')
time.sleep(0.5)
check('Tab reaches the address box', 'combo box' in focused_roles(web))
# Only a page that has one to go back to shows that the box kept the key.
before_box = address(web)
h.press('alt+Left')
time.sleep(3)
check('Alt+Left in the address box stays on a page that can go back',
      before_box != first and address(web) == before_box)

on_button = False
for _ in range(10):
    h.press('Tab')
    time.sleep(0.3)
    on_button |= any(r in ('push button', 'toggle button') for r in focused_roles(web))
check('Tab never stops on a tool button', not on_button)
h.stop()
shutil.rmtree(work)
print(f"{6 - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
