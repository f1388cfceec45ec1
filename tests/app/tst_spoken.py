#!/usr/bin/python3
# What a blind user hears: Orca runs beside the real app on a private X server and AT-SPI bus,
# the app is driven with the keyboard alone (xdotool), and the sentences Orca sends to speech are
# checked: each message once as it appears, never a character of a password, and silence at rest.
#
# Runs inside tests/fixtures/secure-session (private session bus, unlocked keyring, PAM through
# pam_matrix, whose password file the test fills with a password of its own).
# Usage: tst_spoken.py KELDRIN_BINARY
import base64
import os
import pwd
import re
import secrets
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(os.path.dirname(HERE), "fixtures")
APP = sys.argv[1]
# Passwords of capitals that nothing else here speaks (no account, label or role name holds them),
# so that even two of their characters in a row can only come from a password.
ALPHABET = "CDFJLNPQRTUVWXYZ"
PASSWORD = "".join(secrets.choice(ALPHABET) for _ in range(16))
BACKUP_PASSWORD = "".join(secrets.choice(ALPHABET) for _ in range(16))

# Generous: the machine may be busy with other builds and tests.
DEADLINE = 30.0
REST = 20.0



def _varint(n):
    out = bytearray()
    while True:
        byte, n = n & 0x7F, n >> 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def _field(number, value):
    if isinstance(value, int):
        return _varint(number << 3) + _varint(value)
    data = value.encode() if isinstance(value, str) else value
    return _varint(number << 3 | 2) + _varint(len(data)) + data


def migration_link(accounts):
    """An export link of (issuer, name, counter-based) accounts with fresh random keys, written
    from the payload's published field numbers."""
    payload = b""
    for issuer, name, counter in accounts:
        parameters = (_field(1, os.urandom(20)) + _field(2, name) + _field(3, issuer) + _field(4, 1)
                      + _field(5, 1) + _field(6, 1 if counter else 2) + (_field(7, 0) if counter else b""))
        payload += _field(1, parameters)
    payload += _field(2, 1) + _field(3, 1) + _field(4, 0) + _field(5, 7)
    return "otpauth-migration://offline?data=" + urllib.parse.quote(base64.b64encode(payload).decode(), safe="")


# Three accounts to import; the last counts its codes.
ACCOUNTS = [("GitHub", "ada", False), ("Mail", "bob", False), ("Bank", "eve", True)]
SECRETS = [PASSWORD, BACKUP_PASSWORD]


class Failure(Exception):
    pass


def redacted(text):
    """A spoken line as the test may print it: nothing of a secret, however little."""
    if any(password_leaks([text], secret) for secret in SECRETS):
        return "<a line that holds part of a secret>"
    return text


class Speech:
    """The sentences Orca sends to speech, read from its debug output as they come."""

    PATTERN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{")

    def __init__(self, stream):
        self.lines = []
        self.lock = threading.Condition()
        self.ended = False
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in stream:
            if "SPEECH OUTPUT:" not in raw:
                continue
            match = self.PATTERN.search(raw.rstrip("\n"))
            text = match.group(1) if match else raw.split("SPEECH OUTPUT:", 1)[1].strip()
            with self.lock:
                self.lines.append((time.monotonic(), text))
                self.lock.notify_all()
        with self.lock:
            self.ended = True
            self.lock.notify_all()

    def mark(self):
        with self.lock:
            return len(self.lines)

    def since(self, mark):
        with self.lock:
            return [text for _, text in self.lines[mark:]]

    def wait(self, wanted, since, timeout=DEADLINE):
        """Waits for a line from `since` on that contains `wanted`; returns its index."""
        end = time.monotonic() + timeout
        with self.lock:
            while True:
                for index in range(since, len(self.lines)):
                    if wanted in self.lines[index][1]:
                        return index
                left = end - time.monotonic()
                if left <= 0 or self.ended:
                    heard = "\n  ".join(redacted(t) for _, t in self.lines[since:]) or "(nothing)"
                    raise Failure(f"not spoken: {wanted!r}; heard since:\n  {heard}")
                self.lock.wait(left)

    def settle(self, quiet=1.5, timeout=DEADLINE):
        """Waits until nothing has been spoken for `quiet` seconds from now on."""
        start = time.monotonic()
        end = start + timeout
        with self.lock:
            while time.monotonic() < end:
                last = max(self.lines[-1][0] if self.lines else 0, start)
                left = last + quiet - time.monotonic()
                if left <= 0:
                    return
                self.lock.wait(left)


class Session:
    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="keldrin-spoken.")
        self.processes = []
        # Only the app authenticates, so only the app gets pam_wrapper.
        self.helper_env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "PAM_WRAPPER")}
        self.env = dict(self.helper_env, LD_PRELOAD=os.environ["KELDRIN_TEST_PAM_PRELOAD"], PAM_WRAPPER="1")

    def spawn(self, args, env=None, **kwargs):
        process = subprocess.Popen(args, env=env or self.helper_env, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start_display(self):
        read, write = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                   pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                c = pipe.read(1)
                if not c:
                    raise Failure("Xvfb did not start")
                number += c
        for env in (self.env, self.helper_env):
            env["DISPLAY"] = ":" + number.decode().strip()
        self.spawn(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def start_accessibility_bus(self):
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            probe = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                    "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                   env=self.helper_env, capture_output=True)
            if probe.returncode == 0:
                return
            time.sleep(0.1)
        raise Failure("the AT-SPI bus did not start")

    def start_orca(self):
        # Speech goes nowhere: without a sound card speech-dispatcher's first start would hang.
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\nDefaultModule espeak-ng\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n')
        with open(os.path.join(self.env["HOME"], ".asoundrc"), "w") as f:
            f.write('pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }\n')
        orca = self.spawn([os.path.join(FIXTURES, "orca-logged"), "--replace"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          encoding="utf-8", errors="replace")
        self.speech = Speech(orca.stdout)
        try:
            self.speech.wait("", 0, timeout=60)
        except Failure:
            raise Failure("Orca did not start: it spoke nothing in 60 s")
        self.speech.settle()

    def set_device_password(self):
        # pam_matrix reads its password file at every authentication.
        with open(self.env["PAM_MATRIX_PASSWD"], "w") as f:
            f.write(f"{pwd.getpwuid(os.getuid()).pw_name}:{PASSWORD}:keldrin\n")

    def start_app(self):
        env = dict(self.env)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_QPA_PLATFORM"] = "xcb"
        env.pop("QT_QUICK_CONTROLS_STYLE", None)
        self.app = self.spawn([APP], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            found = self.xdotool("search", "--onlyvisible", "--class", "keldrin", check=False)
            if found.stdout.strip():
                self.window = found.stdout.split()[0]
                self.activate()
                return
            if self.app.poll() is not None:
                raise Failure("the app ended at start")
            time.sleep(0.2)
        raise Failure("the app's window did not appear")

    def activate(self):
        """Gives the window the keyboard, and waits for Orca to read the lock screen's password
        field, which has it then. Activating a window the window manager has only just mapped may
        come to nothing: then again."""
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            self.xdotool("windowactivate", "--sync", self.window, check=False)
            active = self.xdotool("getactivewindow", check=False).stdout.strip()
            if active == self.window:
                try:
                    self.speech.wait("password text", 0, timeout=3)
                    return
                except Failure:
                    pass
            time.sleep(0.2)
        raise Failure("the app's window never had the keyboard: " + redacted(" / ".join(self.speech.since(0))))

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.helper_env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure(f"xdotool {args[0]} failed")
        return result

    def key(self, *keys):
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(0.15)

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def type_secret(self, text):
        """Types into a password field and pauses before the next key, as a person does. Orca
        decides whether to echo a key by the focus when it gets to it: on a busy machine it lags,
        and keys typed just before the focus moves on would be spoken in the field that follows."""
        self.type(text)
        self.speech.settle(quiet=1.5)

    def clipboard(self, text):
        owner = self.spawn([os.path.join(FIXTURES, "clipboard-owner")], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                           env=dict(self.helper_env, NO_AT_BRIDGE="1"))
        owner.stdin.write(text)
        owner.stdin.close()
        if owner.stdout.readline().strip() != "ready":
            raise Failure("the clipboard could not be set")
        return owner



def tab_to(s, wanted, key="Tab", limit=12):
    """Presses `key` until Orca speaks a line that contains `wanted`: the focus is then on it."""
    for _ in range(limit):
        m = s.speech.mark()
        s.key(key)
        s.speech.settle(quiet=1.0, timeout=10)
        if os.environ.get("KELDRIN_SPOKEN_VERBOSE"):
            print(f"  {key}:", [redacted(t) for t in s.speech.since(m)], flush=True)
        if any(wanted in line for line in s.speech.since(m)):
            return
    raise Failure(f"{key} never reached {wanted!r}")


def choose_link_tab(s):
    """The import sheet's 链接 tab, whether its tabs are Tab stops or one tab list."""
    tab_to(s, "扫描")
    m = s.speech.mark()
    s.key("Right")
    s.speech.settle(quiet=1.0, timeout=10)
    if any("图片" in line for line in s.speech.since(m)):
        tab_to(s, "链接", key="Right", limit=3)
    else:
        tab_to(s, "链接")
    s.key("space")
    s.speech.settle(quiet=1.0, timeout=10)


def reach_rows(s):
    """The list's first row, from the window's last button: Tab to the list, Home to the row."""
    tab_to(s, "立即锁定")
    m = s.speech.mark()
    s.key("Tab", "Home")
    s.speech.wait("", m)
    s.speech.settle(quiet=1.0, timeout=10)


class Steps:
    def __init__(self, session):
        self.s = session
        self.heard = []

    def run(self, name, action, spoken=(), unspoken=(), settle=2.0):
        """Runs `action` and checks what Orca then says: each of `spoken` once, none of `unspoken`."""
        s = self.s
        m = s.speech.mark()
        action()
        for wanted in spoken:
            s.speech.wait(wanted, m)
        s.speech.settle(quiet=settle)
        lines = s.speech.since(m)
        self.heard.append((name, lines))
        if os.environ.get("KELDRIN_SPOKEN_VERBOSE"):
            print(f"{name}:", [redacted(t) for t in lines], flush=True)
        for wanted in spoken:
            times = sum(wanted in line for line in lines)
            if times != 1:
                raise Failure(f"{name}: {wanted!r} spoken {times} times:\n  " + "\n  ".join(map(redacted, lines)))
        for unwanted in unspoken:
            if any(unwanted in line for line in lines):
                raise Failure(f"{name}: {unwanted!r} spoken:\n  " + "\n  ".join(map(redacted, lines)))
        return lines


def password_leaks(lines, secret):
    """Lines that hold two characters of `secret` in a row, or say one of them alone (as Orca
    reads a character: "q", "cap q")."""
    leaks = []
    for line in lines:
        if any(secret[i:i + 2] in line for i in range(len(secret) - 1)):
            leaks.append(line)
            continue
        word = re.sub(r"^cap ", "", line.strip().rstrip(".").strip().lower())
        if len(word) == 1 and word in secret.lower():
            leaks.append(line)
    return leaks


def flows(s):
    steps = Steps(s)
    s.speech.settle()

    # The lock screen asks by itself; a wrong password first.
    steps.run("wrong password", lambda: (s.type("wrong-" + "x" * 6), s.key("Return")),
              spoken=["密码错误，请重试"])
    # The same notice again: heard again, once.
    steps.run("wrong again", lambda: (s.type("wrong-" + "y" * 6), s.key("Return")),
              spoken=["密码错误，请重试"])
    entered = s.speech.mark()
    steps.run("unlock", lambda: (s.type_secret(PASSWORD), s.key("Return")), spoken=["搜索"],
              unspoken=["密码错误"], settle=4.0)

    # One import: an export link of three accounts from the clipboard, pasted on the link tab.
    owner = s.clipboard(migration_link(ACCOUNTS))
    steps.run("import sheet", lambda: s.key("ctrl+n"), spoken=["添加账号"])
    choose_link_tab(s)
    steps.run("import", lambda: s.key("ctrl+v"), spoken=["已添加 3 个账号"], settle=3.0)
    owner.terminate()
    # The result closes the sheet; the keyboard is back on the first new account.
    s.speech.settle(quiet=3.0)

    reach_rows(s)
    steps.run("copy", lambda: s.key("Return"), spoken=["已复制"])
    steps.run("move", lambda: s.key("ctrl+shift+Down"), spoken=["已移到第 2 个，共 3 个"])
    steps.run("move back", lambda: s.key("ctrl+shift+Up"), spoken=["已移到第 1 个，共 3 个"])

    # Typing a search is not read out match by match: once the typing pauses.
    # (Letters that no password here holds: Orca echoes each key.)
    steps.run("search", lambda: (s.key("ctrl+f"), s.type("ghk")), spoken=["没有匹配 “ghk” 的账号"],
              unspoken=["“g”", "“gh”"])
    steps.run("search again", lambda: (s.key("ctrl+a"), s.type("ma")), spoken=["找到 1 个账号"],
              unspoken=["没有匹配"])
    steps.run("search cleared", lambda: s.key("Escape"), unspoken=["找到", "没有匹配"])

    # The counter's next code, read digit by digit.
    # The counter is the third row.
    reach_rows(s)
    s.key("Down", "Down")
    s.speech.settle(quiet=1.0, timeout=10)
    steps.run("next code", lambda: s.key("plus"), spoken=["验证码 "])
    code = re.search(r"验证码 ((?:\d ){5,9}\d)，已复制", " ".join(steps.heard[-1][1]))
    if not code:
        raise Failure("the next code was not read digit by digit")

    steps.run("delete", lambda: s.key("Delete"), spoken=["删除这个账号？ dialog"])
    tab_to(s, "删除 push button")
    steps.run("deleted", lambda: s.key("space"), settle=3.0)

    # One export: an encrypted backup, saved with the sheet's own panel.
    steps.run("export", lambda: s.key("ctrl+e"), settle=3.0)
    steps.run("reauthenticated", lambda: (s.type_secret(PASSWORD), s.key("Return")), spoken=["加密备份"],
              settle=3.0)
    # The keyboard lands on the first of the two password fields.
    steps.run("choose", lambda: s.key("space"), spoken=["password text"])
    steps.run("backup password", lambda: (s.type_secret(BACKUP_PASSWORD), s.key("Tab"),
                                          s.type_secret(BACKUP_PASSWORD), s.key("Return")), settle=3.0)
    steps.run("save", lambda: s.key("Return"), spoken=["已导出 2 个账号到 ~/"], settle=3.0)
    steps.run("close export", lambda: s.key("Escape"), settle=2.0)

    # Nothing at rest, on a row whose ring runs.
    rest = s.speech.mark()
    time.sleep(REST)
    if s.speech.since(rest):
        raise Failure("spoken at rest:\n  " + "\n  ".join(map(redacted, s.speech.since(rest))))

    steps.run("lock", lambda: s.key("ctrl+shift+l"), spoken=["已锁定"])

    everything = s.speech.since(0)
    for secret, name in ((PASSWORD, "the device password"), (BACKUP_PASSWORD, "the backup password")):
        if password_leaks(everything, secret):
            raise Failure(f"part of {name} was spoken")
    return steps


def main():
    s = Session()
    started = time.monotonic()
    try:
        s.start_display()
        s.start_accessibility_bus()
        s.start_orca()
        s.set_device_password()
        s.start_app()
        flows(s)
    except Failure as failure:
        print("FAIL:", failure, flush=True)
        return 1
    finally:
        s.close()
    print(f"PASS in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
