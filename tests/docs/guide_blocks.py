#!/usr/bin/env python3
"""The scripts of the user's guide and the logs written beside them.

A block opened with ```q NAME is a script; ```q NAME window runs it with a
real window. The ```log block right after it is what the engine logs (without
the version line); ```status, ```args, ```input or ```out blocks may follow
it for the exit status, the command-line words, the input a windowed run
sends and what that input prints (the files of tests/e2e/run_script.sh and
run_window_script.sh). A block
```file NAME before a script is a file put beside it (an included file). A script that is not meant to run is opened ```q fragment. Any other ```q block, a
script without its log and a name used twice are faults of the guide.

  guide_blocks.py check GUIDE           the faults, one a line (status 1)
  guide_blocks.py list GUIDE            NAME, KIND (plain or window), "tuio" for
                                        a script that listens to the TUIO port
  guide_blocks.py write GUIDE NAME DIR  DIR/NAME.q, NAME.log, ...
"""
import re
import sys

FENCE = re.compile(r"^```(\S*)\s*(.*?)\s*$")
NAME = re.compile(r"^[a-z0-9_]+$")
# The files a script's block may have after its log, as run_script.sh names them.
EXTRA = ("status", "args", "input", "out", "env")


def fences(lines):
    """(line number, language, words, body) for each fenced block."""
    index = 0
    while index < len(lines):
        match = FENCE.match(lines[index])
        if not match or not match.group(1):
            index += 1
            continue
        start = index
        body = []
        index += 1
        while index < len(lines) and lines[index].rstrip() != "```":
            body.append(lines[index])
            index += 1
        if index == len(lines):
            yield start + 1, "unclosed", [], body
            return
        yield start + 1, match.group(1), match.group(2).split(), body
        index += 1


def blocks(path):
    """The scripts (name, kind, files) and the faults of the guide at path."""
    with open(path, encoding="utf-8") as guide:
        lines = guide.read().split("\n")
    scripts, faults, names = [], [], set()
    current = None
    beside = {}
    for line, language, words, body in fences(lines):
        if language == "unclosed":
            faults.append(f"{path}:{line}: block is never closed")
            break
        if language == "q":
            if current is not None and "log" not in current[2]:
                faults.append(f"{path}:{current[3]}: script '{current[0]}' has no log block after it")
            current = None
            files, beside = beside, {}
            if words == ["fragment"]:
                if files:
                    faults.append(f"{path}:{line}: a fragment takes no files beside it")
                continue
            if not words or not NAME.match(words[0]) or words[0] == "fragment" or words[1:] not in ([], ["window"]):
                faults.append(f"{path}:{line}: a script block is '```q NAME', '```q NAME window' or '```q fragment'")
                continue
            if words[0] in names:
                faults.append(f"{path}:{line}: script name '{words[0]}' is used twice")
                continue
            names.add(words[0])
            kind = "window" if words[1:] == ["window"] else "plain"
            current = (words[0], kind, {"q": body}, line, files)
            scripts.append(current)
        elif language == "file":
            if current is not None and "log" not in current[2]:
                faults.append(f"{path}:{current[3]}: script '{current[0]}' has no log block after it")
            current = None
            if len(words) != 1 or not re.match(r"^[A-Za-z0-9_.-]+$", words[0]) or words[0] in beside:
                faults.append(f"{path}:{line}: a file block is '```file NAME', one name a script")
                continue
            beside[words[0]] = "".join(f"{piece}\n" for piece in body)
        elif current is not None and (language == "log" or (language in EXTRA and "log" in current[2])):
            if language in current[2]:
                faults.append(f"{path}:{line}: script '{current[0]}' has two {language} blocks")
            current[2][language] = body
        else:
            if current is not None and "log" not in current[2]:
                faults.append(f"{path}:{current[3]}: script '{current[0]}' has no log block after it")
            current = None
    if current is not None and "log" not in current[2]:
        faults.append(f"{path}:{current[3]}: script '{current[0]}' has no log block after it")
    if beside:
        faults.append(f"{path}: file blocks at the end belong to no script")
    return scripts, faults


def main(argv):
    if len(argv) < 3 or argv[1] not in ("check", "list", "write"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    scripts, faults = blocks(argv[2])
    if argv[1] == "check":
        for fault in faults:
            print(fault)
        print(f"guide: {len(scripts)} scripts")
        return 1 if faults else 0
    if argv[1] == "list":
        for name, kind, files, _, _ in scripts:
            # TUIO trackers send to one fixed UDP port: such scripts run one at a time.
            shared = " tuio" if any("--touch=tuio" in word for word in files.get("args", [])) else ""
            print(f"{name} {kind}{shared}")
        return 0
    if len(argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    wanted, folder = argv[3], argv[4]
    for name, _, files, _, beside in scripts:
        if name != wanted:
            continue
        written = {f"{name}.{extension}": "".join(f"{text}\n" for text in body) for extension, body in files.items()}
        written.update(beside)
        for file_name, content in written.items():
            with open(f"{folder}/{file_name}", "w", encoding="utf-8") as out:
                out.write(content)
        return 0
    print(f"guide: no script named '{wanted}' in {argv[2]}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
