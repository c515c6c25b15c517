#!/usr/bin/env python3
"""The compiled-code cache, end to end, on real engines and real files.

    code_cache.py QUARIX SCRIPT.q... [--programs SCRIPT.q...]

Each script's expected log is its NAME.log beside it (without the version
line). The entries are read here from their layout alone (a 88-byte header:
magic, version, reserved, body length, key, BLAKE3 of the body, computed by
b3sum), not
through the engine's reader. The scripts after --programs compile without
a message, so each must also be kept whole as one program entry (a body
that starts with its own magic: the front end's bitcode and the files it
included) and taken from it on the next start; its units record which
parts they handed on (a part manifest, a body with its own magic), so a
later start links the stored machine code without building any part.
"""
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile

QUARIX = os.path.abspath(sys.argv[1])
ARGUMENTS = sys.argv[2:]
PROGRAMS = [os.path.abspath(path) for path in ARGUMENTS[ARGUMENTS.index("--programs") + 1:]] \
    if "--programs" in ARGUMENTS else []
SCRIPTS = [os.path.abspath(path) for path in ARGUMENTS if path != "--programs"]
HEADER = struct.Struct("<8sIIQ32s32s")
MAGIC = b"QXCODE\r\n"
FORMAT_VERSION = 3  # the entry format the engine writes
PROGRAM_MAGIC = b"QXPROG\r\n"
MANIFEST_MAGIC = b"QXPART\r\n"
NOBODY = 65534
HOT_LOOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "codegen", "short_hot_loop.q")
failures = []


def digest_of(body):
    """The BLAKE3 digest of the bytes (the b3sum package)."""
    return subprocess.run(["b3sum", "--raw"], input=body, stdout=subprocess.PIPE, check=True).stdout


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL " + what)
    return condition


def expected_log(script):
    with open(script[:-2] + ".log", encoding="utf-8", errors="replace") as log:
        return log.read()


def run(script, work, environment=None, user=None, options=()):
    """Runs the engine on the script; its status and log without the version line."""
    env = {k: v for k, v in os.environ.items() if k not in ("XDG_CACHE_HOME", "QUARIX_CODE_CACHE")}
    env.update({"HOME": work, "XDG_CONFIG_HOME": work + "/.config", "XDG_DATA_HOME": work + "/.local/share",
                "XDG_RUNTIME_DIR": work + "/run", "ASAN_OPTIONS": "detect_leaks=0"})
    env.update(environment or {})
    os.makedirs(work + "/run", mode=0o700, exist_ok=True)
    log = os.path.join(work, "log")
    if os.path.exists(log):
        os.unlink(log)
    command = [QUARIX, "--renderer=null", "--output=" + log] + list(options) + [script]
    if user is not None:
        command = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups"] + command
    status = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=120, cwd=work).returncode
    text = ""
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as handle:
            text = handle.read()
    return status, text.split("\n", 1)[1] if "\n" in text else ""


def start(script, work, environment):
    env = {k: v for k, v in os.environ.items() if k not in ("XDG_CACHE_HOME", "QUARIX_CODE_CACHE")}
    env.update({"HOME": work, "ASAN_OPTIONS": "detect_leaks=0", "XDG_RUNTIME_DIR": work + "/run"})
    env.update(environment)
    os.makedirs(work + "/run", mode=0o700, exist_ok=True)
    return subprocess.Popen([QUARIX, "--renderer=null", "--output=" + work + "/log", script], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)


def entries(folder):
    """name -> (inode, mtime, bytes) of the cache files."""
    found = {}
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            status = os.lstat(path)
            with open(path, "rb") as handle:
                found[name] = (status.st_ino, status.st_mtime, handle.read())
    return found


def whole_entry(name, data):
    """True when the bytes are one whole entry written for the key its name gives."""
    if len(data) < HEADER.size or not name.endswith(".qxo"):
        return False
    magic, version, reserved, length, key, digest = HEADER.unpack_from(data)
    body = data[HEADER.size:]
    return (magic == MAGIC and version == FORMAT_VERSION and reserved == 0 and length == len(body)
            and key.hex() == name[:-4] and digest_of(body) == digest)


def is_program_entry(data):
    return data[HEADER.size:HEADER.size + len(PROGRAM_MAGIC)] == PROGRAM_MAGIC


def program_entries(folder):
    return {name: value for name, value in entries(folder).items() if is_program_entry(value[2])}


def manifest_entries(folder):
    """The part manifests: which parts a kept program's unit handed on."""
    return {name: value for name, value in entries(folder).items()
            if value[2][HEADER.size:HEADER.size + len(MANIFEST_MAGIC)] == MANIFEST_MAGIC}


def object_entries(folder):
    """The entries holding machine code: a list of object files (a count, then each one's length before it)."""
    first = HEADER.size + 4 + 8
    return {name: value for name, value in entries(folder).items()
            if value[2][first:first + 4] == b"\x7fELF"}


def parts_built(script, home):
    """Runs the script with the part dump on: its status, its log and how many parts of the program
    (not of its evaluations, which are compiled from their text on every run) it built as IR."""
    dump = os.path.join(home, "parts.ll")
    if os.path.exists(dump):
        os.unlink(dump)
    status, log = run(script, home, {"QUARIX_PART_DUMP": dump})
    built = 0
    if os.path.exists(dump):
        with open(dump, encoding="utf-8", errors="replace") as handle:
            built = handle.read().count("; ModuleID = '%s'" % os.path.basename(script))
    return status, log, built


def resealed(name, body):
    """A whole entry for the key its name gives, around any body."""
    return HEADER.pack(MAGIC, FORMAT_VERSION, 0, len(body), bytes.fromhex(name[:-4]), digest_of(body)) + body


def report(what, failed_before):
    print(("ok   " if len(failures) == failed_before else "FAIL ") + what)


def cache_lines(log):
    return [line for line in log.splitlines() if "code cache" in line]


def without_cache_lines(log):
    return "".join(line + "\n" for line in log.splitlines() if "code cache" not in line)


def age_entries(folder):
    for name in os.listdir(folder):
        os.utime(os.path.join(folder, name), (978307200, 978307200), follow_symlinks=False)


def hit_and_miss(work):
    """A miss stores whole 0600 entries in a 0700 folder; the next run is all hits and prints the same."""
    for script in SCRIPTS:
        failed_before = len(failures)
        name = os.path.basename(script)
        home = tempfile.mkdtemp(dir=work)
        folder = home + "/.cache/quarix"
        status, log = run(script, home)
        check(status == 0 and log == expected_log(script), name + ": a cold run logs as without the cache")
        stored = entries(folder)
        if not check(stored, name + ": the cold run stored its code"):
            continue
        check(stat.S_IMODE(os.stat(folder).st_mode) == 0o700, name + ": the folder is 0700")
        for entry, (_, _, data) in stored.items():
            check(stat.S_IMODE(os.stat(os.path.join(folder, entry)).st_mode) == 0o600, name + ": " + entry + " is 0600")
            check(whole_entry(entry, data), name + ": " + entry + " is a whole entry")
        if script in PROGRAMS:
            check(len(program_entries(folder)) == 1, name + ": the program is kept as one program entry")
        age_entries(folder)
        if script in PROGRAMS:
            # The first start from the program entry takes the entry and the
            # program's parts; its evaluations are keyed by their bitcode,
            # which this start may write otherwise (see the report): they
            # may be stored once more, and the start after that is all hits.
            program = program_entries(folder)
            status, log = run(script, home)
            check(status == 0 and log == expected_log(script), name + ": a start from the program entry logs as a cold one")
            now = program_entries(folder)
            check(now.keys() == program.keys() and all(now[key][0] == program[key][0] and now[key][1] > 978307200
                                                       for key in now), name + ": the program entry was taken as it was")
            # What that start neither took nor wrote is left over: dropped.
            for entry, (_, mtime, _) in entries(folder).items():
                if mtime <= 978307200:
                    os.unlink(os.path.join(folder, entry))
            stored = entries(folder)
            age_entries(folder)
        status, log = run(script, home)
        check(status == 0 and log == expected_log(script), name + ": a warm run logs as a cold one")
        again = entries(folder)
        check(again.keys() == stored.keys(), name + ": the warm run stored nothing new")
        for entry in stored.keys() & again.keys():
            inode, mtime, _ = again[entry]
            # Read as a whole entry (its time renewed), not written again.
            check(inode == stored[entry][0] and mtime > 978307200, name + ": " + entry + " was used as it was")
        # Full selection makes other code of the same parts: other keys.
        status, log = run(script, home, options=["--not-fast"])
        check(status == 0 and log == expected_log(script), name + ": a run with full selection logs right")
        check(len(entries(folder)) > len(stored), name + ": full selection does not take the fast code")
        report("hit and miss: " + name, failed_before)


def cached_once(script, work):
    """A fresh home whose cache holds what one run of `script` stored: the home and its cache folder."""
    home = tempfile.mkdtemp(dir=work)
    run(script, home)
    return home, home + "/.cache/quarix"


def damaged_entries(work):
    """A damaged, cut, foreign or stale entry is ignored and written again whole."""
    failed_before = len(failures)
    script = SCRIPTS[0]
    home, folder = cached_once(script, work)
    pristine = entries(folder)
    if not check(len(pristine) >= 2, "damage: the script stores two entries or more"):
        return
    names = sorted(pristine, key=lambda entry: -len(pristine[entry][2]))
    target, other = names[0], names[1]
    good = pristine[target][2]
    body = HEADER.size + (len(good) - HEADER.size) // 2

    def flipped(at):
        return good[:at] + bytes([good[at] ^ 0x40]) + good[at + 1:]

    def restamped(version):
        fields = list(HEADER.unpack_from(good))
        fields[1] = version
        return HEADER.pack(*fields) + good[HEADER.size:]

    cases = [
        ("a byte of the code changed", flipped(body)),
        ("a byte of the digest changed", flipped(HEADER.size - 1)),
        ("a byte of the magic changed", flipped(0)),
        ("cut in half", good[:len(good) // 2]),
        ("cut after the header", good[:HEADER.size]),
        ("empty", b""),
        ("one byte longer", good + b"\0"),
        ("another key's entry", pristine[other][2]),
        ("another format version", restamped(FORMAT_VERSION - 1)),
        ("no entry at all", os.urandom(len(good))),
    ]
    check_damage_rewritten("damage", cases, os.path.join(folder, target), good, script, home)
    # A link in the entry's place is not followed, and is replaced by a file.
    path = os.path.join(folder, target)
    os.unlink(path)
    os.symlink(os.path.join(folder, other), path)
    status, log = run(script, home)
    check(status == 0 and log == expected_log(script), "damage (a link): the run logs as it should")
    check(not os.path.islink(path) and entries(folder)[target][2] == good, "damage (a link): a file replaces it")
    report("damaged entries: %d cases" % (len(cases) + 1), failed_before)


def engines_at_once(work):
    """Engines starting together on one empty cache all run right and leave only whole entries."""
    failed_before = len(failures)
    script = max(SCRIPTS, key=os.path.getsize)
    home = tempfile.mkdtemp(dir=work)
    folder = home + "/.cache/quarix"
    for round_ in range(3):
        shutil.rmtree(folder, ignore_errors=True)
        homes = [tempfile.mkdtemp(dir=work) for _ in range(6)]
        engines = [start(script, h, {"XDG_CACHE_HOME": home + "/.cache"}) for h in homes]
        statuses = [engine.wait(timeout=120) for engine in engines]
        for h, status in zip(homes, statuses):
            with open(h + "/log", encoding="utf-8", errors="replace") as handle:
                log = handle.read().split("\n", 1)[1]
            check(status == 0 and log == expected_log(script), "at once (round %d): an engine logs right" % round_)
        stored = entries(folder)
        check(stored and all(whole_entry(name, data) for name, (_, _, data) in stored.items()),
              "at once (round %d): only whole entries are left" % round_)
    status, log = run(script, tempfile.mkdtemp(dir=work), {"XDG_CACHE_HOME": home + "/.cache"})
    check(status == 0 and log == expected_log(script) and entries(folder).keys() == stored.keys(),
          "at once: a later engine uses what they stored")
    report("engines at once", failed_before)


def unusable_folders(work):
    """A folder that cannot be used or written leaves the engine working, with one log line."""
    failed_before = len(failures)
    script = SCRIPTS[0]
    root = os.geteuid() == 0

    def plain_file(home):
        with open(home + "/cache", "w") as handle:
            handle.write("not a folder")

    def mode(bits):
        def make(home):
            os.makedirs(home + "/cache/quarix")
            os.chmod(home + "/cache/quarix", bits)
        return make

    def linked(home):
        os.makedirs(home + "/elsewhere", mode=0o700)
        os.makedirs(home + "/cache")
        os.symlink(home + "/elsewhere", home + "/cache/quarix")

    def foreign(home):
        os.makedirs(home + "/cache/quarix", mode=0o700)
        os.chown(home + "/cache/quarix", NOBODY, NOBODY)

    cases = [
        ("a file where the folder goes", plain_file, None),
        ("a folder others may write", mode(0o777), None),
        ("a folder its group may write", mode(0o770), None),
        ("a link to a folder", linked, None),
    ]
    if root:
        cases.append(("a folder of another user", foreign, None))
    for what, make, _ in cases:
        home = tempfile.mkdtemp(dir=work)
        make(home)
        status, log = run(script, home, {"XDG_CACHE_HOME": home + "/cache"})
        check(status == 0 and without_cache_lines(log) == expected_log(script), "unusable (%s): the run logs right" % what)
        check(len(cache_lines(log)) == 1, "unusable (%s): one log line, got %r" % (what, cache_lines(log)))
        for folder in (home + "/cache/quarix", home + "/elsewhere"):
            if os.path.isdir(folder) and not os.path.islink(folder):
                check(not os.listdir(folder), "unusable (%s): nothing is written into it" % what)
    # A folder of ours that cannot be written: as root, an engine run as
    # another user in that user's read-only folder.
    home = tempfile.mkdtemp(dir=work)
    os.chmod(home, 0o755)
    os.makedirs(home + "/cache/quarix")
    os.makedirs(home + "/run", mode=0o700)
    shutil.copy(script, home + "/script.q")
    user = None
    if root:
        user = NOBODY
        for path in (home, home + "/cache", home + "/cache/quarix", home + "/script.q", home + "/run"):
            os.chown(path, NOBODY, NOBODY)
    os.chmod(home + "/cache/quarix", 0o500)
    status, log = run(home + "/script.q", home, {"XDG_CACHE_HOME": home + "/cache"}, user)
    check(status == 0 and without_cache_lines(log) == expected_log(script), "read-only folder: the run logs right")
    check(len(cache_lines(log)) == 1 and "cannot write" in log, "read-only folder: one log line, got %r" % cache_lines(log))
    report("unusable folders: %d cases" % (len(cases) + 1), failed_before)


def turned_off(work):
    """QUARIX_CODE_CACHE=off keeps the engine away from the folder."""
    failed_before = len(failures)
    script = SCRIPTS[0]
    home = tempfile.mkdtemp(dir=work)
    status, log = run(script, home, {"QUARIX_CODE_CACHE": "off"})
    check(status == 0 and log == expected_log(script), "turned off: the run logs right")
    check(not os.path.exists(home + "/.cache/quarix"), "turned off: no folder is made")
    report("turned off", failed_before)


def program_copy(work):
    """A private copy of the first program script and the files beside it; its path."""
    folder = tempfile.mkdtemp(dir=work)
    source = os.path.dirname(PROGRAMS[0])
    for name in os.listdir(source):
        if name.endswith((".q", ".inc", ".log")):
            shutil.copy(os.path.join(source, name), folder)
    return os.path.join(folder, os.path.basename(PROGRAMS[0]))


def edit(path, old, new):
    with open(path, encoding="utf-8") as handle:
        text = handle.read()
    check(old in text, "fixture: '%s' is in %s" % (old, os.path.basename(path)))
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text.replace(old, new))


def changed_includes(work):
    """An included file changed between runs gives the new behaviour, and the program entry is written again."""
    failed_before = len(failures)
    script = program_copy(work)
    home = tempfile.mkdtemp(dir=work)
    folder = home + "/.cache/quarix"
    expected = expected_log(script)
    run(script, home)
    before = program_entries(folder)
    folder_of = os.path.dirname(script)
    cases = [
        ("an INCLUDE file", "shapes.inc", "shapesRead += 1", "shapesRead += 2", "include read 1", "include read 2"),
        ("an INCLUDE_ONCE file", "once.inc", "RETURN v + 100", "RETURN v + 200", "from the once file 101",
         "from the once file 201"),
    ]
    for what, name, old, new, old_line, new_line in cases:
        edit(os.path.join(folder_of, name), old, new)
        check(old_line in expected, "changed (%s): the fixture prints '%s'" % (what, old_line))
        expected = expected.replace(old_line, new_line)
        status, log = run(script, home)
        check(status == 0 and log == expected, "changed (%s): the run logs the new behaviour" % what)
        now = program_entries(folder)
        check(len(now) == 1 and now.keys() == before.keys() and next(iter(now.values()))[0] != next(iter(before.values()))[0],
              "changed (%s): the program entry is written again" % what)
        before = now
        status, log = run(script, home)
        check(status == 0 and log == expected and program_entries(folder).keys() == before.keys()
              and next(iter(program_entries(folder).values()))[0] == next(iter(before.values()))[0],
              "changed (%s): the next run takes the new entry" % what)
    # A listed file gone: the source is compiled, and says so.
    os.unlink(os.path.join(folder_of, "shapes.inc"))
    status, log = run(script, home)
    check("file 'shapes.inc' not found." in log, "changed (a file gone): the run reports the missing file")
    report("changed includes: %d cases" % (len(cases) + 1), failed_before)


def warned_program(work):
    """A program whose compile logs a warning is not kept, so every run prints the warning; nor is a tiny one."""
    failed_before = len(failures)
    script = os.path.join(os.path.dirname(PROGRAMS[0]), "compile_warning.q")
    home = tempfile.mkdtemp(dir=work)
    folder = home + "/.cache/quarix"
    for round_ in range(3):
        status, log = run(script, home)
        check(status == 0 and log == expected_log(script) and "warning:" in log,
              "warned (run %d): the warning is printed" % round_)
        check(not program_entries(folder), "warned (run %d): no program entry is kept" % round_)
    # A one-line program compiles faster than its entry would be read back.
    tiny = os.path.join(tempfile.mkdtemp(dir=work), "tiny.q")
    with open(tiny, "w") as handle:
        handle.write("PRINTLN 1\n")
    for round_ in range(2):
        status, log = run(tiny, home)
        check(status == 0 and log == "1\n", "tiny (run %d): the program runs" % round_)
    check(not program_entries(folder), "tiny: no program entry is kept")
    report("programs not kept: a warning, a tiny one", failed_before)


def damaged_program_entries(work):
    """A program entry whose body is damaged but sealed right, or of another format, is ignored and rewritten."""
    failed_before = len(failures)
    script = PROGRAMS[0]
    home, folder = cached_once(script, work)
    programs = program_entries(folder)
    if not check(len(programs) == 1, "damaged program: one program entry"):
        return
    name, (_, _, good) = next(iter(programs.items()))
    body = good[HEADER.size:]
    version_at = len(PROGRAM_MAGIC)
    count_at = version_at + 4
    check(resealed(name, body) == good, "damaged program: an entry sealed here is the engine's own")
    cases = [
        ("a body of another format version", resealed(name, body[:version_at] + bytes([body[version_at] + 1]) +
                                                      body[version_at + 1:])),
        ("a body cut inside its bitcode", resealed(name, body[:len(body) - 100])),
        ("a body one byte longer", resealed(name, body + b"\0")),
        ("an include count past the end", resealed(name, body[:count_at] + b"\xff\xff" + body[count_at + 2:])),
        ("an included file listed with another digest",
         resealed(name, flipped_digest(body))),
        ("a code entry under the program's key", resealed(name, b"\x7fELF" + bytes(64))),
        ("the body changed, sealed as it was", good[:-1] + bytes([good[-1] ^ 1])),
    ]
    check_damage_rewritten("damaged program", cases, os.path.join(folder, name), good, script, home)
    report("damaged program entries: %d cases" % len(cases), failed_before)


def warm_starts_build_no_part(work):
    """A kept program's second start links its stored parts without building their IR, and prints the same."""
    failed_before = len(failures)
    for script in PROGRAMS:
        name = os.path.basename(script)
        home = tempfile.mkdtemp(dir=work)
        status, log, built = parts_built(script, home)
        check(status == 0 and log == expected_log(script), "%s: the first start logs as it should" % name)
        check(built > 0, "%s: the first start builds its parts" % name)
        check(manifest_entries(home + "/.cache/quarix"), "%s: a part manifest is stored" % name)
        stored = entries(home + "/.cache/quarix")
        status, log, built = parts_built(script, home)
        check(status == 0 and log == expected_log(script), "%s: the warm start logs as it should" % name)
        check(built == 0, "%s: the warm start builds no part (%d built)" % (name, built))
        check(set(entries(home + "/.cache/quarix")) == set(stored), "%s: the warm start stores nothing new" % name)
    report("warm starts build no part: %d programs" % len(PROGRAMS), failed_before)


def hot_loop_kept(work):
    """A program that ends while its hot loop is being optimised waits for that version and keeps it: the
    next start takes it from the cache. Run cheaply only (no optimised version), it stores fewer objects."""
    failed_before = len(failures)
    script = HOT_LOOP
    cheap = tempfile.mkdtemp(dir=work)
    status, log = run(script, cheap, {"QUARIX_TIERING": "cheap"})
    check(status == 0 and log == expected_log(script), "hot loop: the cheap run logs as it should")
    cheap_objects = len(object_entries(cheap + "/.cache/quarix"))
    home = tempfile.mkdtemp(dir=work)
    # The wait at the end is bounded: on a slow build under load the first start may give up, so up to
    # three starts may make it. The loop is over long before its version could be made, so without the
    # wait no start keeps it. (The whole function's version may come too, once the loop's is in.)
    for start in range(3):
        status, log = run(script, home)
        check(status == 0 and log == expected_log(script), "hot loop: start %d logs as it should" % (start + 1))
        kept = len(object_entries(home + "/.cache/quarix"))
        if kept > cheap_objects:
            break
    check(kept > cheap_objects, "hot loop: the optimised version is kept (%d objects, %d when run cheaply)"
          % (kept, cheap_objects))
    # The next start moves its loop over to the kept version as soon as the loop is hot.
    stored = entries(home + "/.cache/quarix")
    status, log = run(script, home)
    check(status == 0 and log == expected_log(script), "hot loop: the warm start logs as it should")
    check(set(stored) <= set(entries(home + "/.cache/quarix")), "hot loop: the warm start keeps what was kept")
    report("a hot loop's optimised version is kept", failed_before)


def damaged_manifests(work):
    """A damaged, cut or foreign part manifest is ignored (the parts are built) and written again."""
    failed_before = len(failures)
    script = PROGRAMS[0]
    home, folder = cached_once(script, work)
    manifests = manifest_entries(folder)
    if not check(len(manifests) >= 1, "damaged manifest: one manifest or more"):
        return
    name, (_, _, good) = sorted(manifests.items(), key=lambda item: -len(item[1][2]))[0]
    body = good[HEADER.size:]
    version_at = len(MANIFEST_MAGIC)
    first_name = version_at + 4 + 4 + 4  # after the version, the count and the first name's length
    # Another program's manifest: well formed, but naming definitions this unit does not have.
    _, foreign_folder = cached_once(PROGRAMS[1] if len(PROGRAMS) > 1 else SCRIPTS[0], work)
    foreign = [value[2][HEADER.size:] for value in manifest_entries(foreign_folder).values()]
    check(resealed(name, body) == good, "damaged manifest: an entry sealed here is the engine's own")
    cases = [
        ("another format version", resealed(name, body[:version_at] + bytes([body[version_at] + 1]) +
                                            body[version_at + 1:])),
        ("cut in its middle", resealed(name, body[:len(body) // 2])),
        ("one byte longer", resealed(name, body + b"\0")),
        ("a chosen definition renamed", resealed(name, body[:first_name] + bytes([body[first_name] ^ 1]) +
                                                  body[first_name + 1:])),
        ("cut, sealed as it was", good[:len(good) - 10]),
    ] + [("another program's manifest", resealed(name, other)) for other in foreign[:1]]
    check(len(foreign) >= 1, "damaged manifest: the other program stores a manifest")
    check_damage_rewritten("damaged manifest", cases, os.path.join(folder, name), good, script, home)
    report("damaged manifests: %d cases" % len(cases), failed_before)


def dropped_objects(work):
    """A manifest whose machine code left the cache (the store is bounded) builds the parts again, once.
    Each object alone (some are the evaluations', which the manifest does not list), then all."""
    failed_before = len(failures)
    script = PROGRAMS[0]
    home, folder = cached_once(script, work)
    objects = object_entries(folder)
    if not check(len(objects) >= 1 and manifest_entries(folder), "dropped objects: a manifest and its objects"):
        return
    rebuilt = 0
    for dropped in [[name] for name in sorted(objects)] + [sorted(objects)]:
        for name in dropped:
            os.unlink(os.path.join(folder, name))
        what = "dropped objects (%s)" % ("all" if len(dropped) > 1 else dropped[0][:8])
        status, log, built = parts_built(script, home)
        rebuilt += 1 if built > 0 else 0
        check(status == 0 and log == expected_log(script), what + ": the run logs as it should")
        check(set(object_entries(folder)) == set(objects), what + ": they are stored again")
        status, log, built = parts_built(script, home)
        check(status == 0 and log == expected_log(script) and built == 0, what + ": the next start builds no part")
    check(built == 0 and rebuilt >= 2, "dropped objects: the program's parts were built again when theirs went")
    report("dropped objects: each alone, then all (%d)" % len(objects), failed_before)


def check_damage_rewritten(label, cases, path, good, script, home):
    """Each damaged form of the entry at `path` is ignored (the run logs as
    it should) and replaced by a new file holding the good entry."""
    for what, data in cases:
        os.unlink(path)
        with open(path, "wb") as handle:
            handle.write(data)
        os.chmod(path, 0o600)
        before = os.stat(path).st_ino
        status, log = run(script, home)
        check(status == 0 and log == expected_log(script), "%s (%s): the run logs as it should" % (label, what))
        with open(path, "rb") as handle:
            now = handle.read()
        check(now == good and os.stat(path).st_ino != before, "%s (%s): the entry is written again" % (label, what))


def flipped_digest(body):
    """The body with the first included file's digest changed (the layout is the engine's, read here by hand)."""
    at = len(PROGRAM_MAGIC) + 8
    length = struct.unpack_from("<I", body, at + 1)[0]
    digest_at = at + 1 + 4 + length
    return body[:digest_at] + bytes([body[digest_at] ^ 1]) + body[digest_at + 1:]


def main():
    work = tempfile.mkdtemp()
    os.chmod(work, 0o755)
    try:
        cases = [hit_and_miss, damaged_entries, engines_at_once, unusable_folders, turned_off, hot_loop_kept]
        if PROGRAMS:
            cases += [changed_includes, warned_program, damaged_program_entries, warm_starts_build_no_part,
                      damaged_manifests, dropped_objects]
        for case in cases:
            case(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
