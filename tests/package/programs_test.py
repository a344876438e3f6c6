#!/usr/bin/env python3
"""Every program an installation holds is built by the release preset, the demo and the package
script: `cmake --install` takes only what is built, so a program left out of the build fails the
installation (or leaves the demo without it).

    programs_test.py SOURCE_DIR BUILD_DIR

The installed programs are read from the build tree's installation scripts (the install(TARGETS)
rules as CMake wrote them), the target `programs` from the build tree's Ninja graph.
"""
import json
import pathlib
import re
import shlex
import subprocess
import sys


def fail(message):
    print(f"programs test: {message}", file=sys.stderr)
    sys.exit(1)


def installed_programs(build):
    names = set()
    for script in build.rglob("cmake_install.cmake"):
        for files in re.findall(r'TYPE EXECUTABLE FILES ((?:"[^"]*"\s*)+)', script.read_text()):
            names.update(pathlib.PurePath(path).name for path in re.findall(r'"([^"]*)"', files))
    return names


def programs_target(build):
    query = subprocess.run(["ninja", "-C", str(build), "-t", "query", "programs"],
                           capture_output=True, text=True)
    if query.returncode != 0:
        fail(f"the build tree has no target programs: {query.stdout}{query.stderr}")
    # "programs:\n  input: phony\n    src/app/velmora\n ...\n  outputs:"
    inputs = query.stdout.split("outputs:")[0].splitlines()[2:]
    return {pathlib.PurePath(line.strip()).name for line in inputs if line.strip()}


def build_commands(script):
    """The `cmake --build` commands of a shell script, as argument lists."""
    commands = []
    for line in script.read_text().splitlines():
        line = line.split("#")[0].strip()
        if line.startswith("cmake --build"):
            commands.append(shlex.split(line.replace("\\", "")))
    return commands


def built_targets(command, release_targets):
    """What one `cmake --build` command builds: its --target list, else its preset's targets."""
    if "--target" in command:
        at = command.index("--target") + 1
        targets = []
        while at < len(command) and not command[at].startswith("-"):
            targets.append(command[at])
            at += 1
        return targets
    if "--preset" in command and command[command.index("--preset") + 1] == "release":
        return release_targets
    return ["all"]


def main():
    source, build = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    installed = installed_programs(build)
    for program in ("velmora", "velmora-journal"):
        if program not in installed:
            fail(f"the installation holds no {program} ({sorted(installed)})")
    in_target = programs_target(build)
    if not installed <= in_target:
        fail(f"the target programs lacks {sorted(installed - in_target)}")

    presets = json.loads((source / "CMakePresets.json").read_text())
    release = [p for p in presets["buildPresets"] if p["name"] == "release"]
    if not release:
        fail("CMakePresets.json has no build preset release")
    release_targets = release[0].get("targets", ["all"])
    if isinstance(release_targets, str):
        release_targets = [release_targets]
    if not {"programs", "all"} & set(release_targets) and not installed <= set(release_targets):
        fail(f"the release preset builds {release_targets}, not the programs {sorted(installed)}")

    for name in ("scripts/demo.sh", "scripts/package.sh"):
        commands = build_commands(source / name)
        if not commands:
            fail(f"{name} builds nothing")
        for command in commands:
            targets = built_targets(command, release_targets)
            if "programs" not in targets and "all" not in targets and not installed <= set(targets):
                fail(f"{name}: `{' '.join(command)}` builds {targets}, without "
                     f"{sorted(installed - set(targets))}")
    print(f"programs test: the release preset, the demo and the package script build {sorted(installed)}")


main()
