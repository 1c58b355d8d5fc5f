"""The phrase base of the end-to-end tests of besedka-bot, in which every reply is known in
advance, and the lines of a base file read back through besedka-base."""

import os
import subprocess

BASE = {
    "Words.Dat": ["СЛОВА"],
    "W1.Dat": ["Вопрос?"],
    "W2.Dat": ["Ответ."],
    "Pause.Dat": ["Пауза."],
    "Povtor.Dat": ["Повтор."],
    "BigString.Dat": ["Длинно."],
    "X.Dat": ["Грубо."],
    "Log.Tovrel": [],
}


def write_base(folder, **files):
    """Base in folder: the known base, with the files named (Words_Dat=[...]) in its place."""
    os.mkdir(os.path.join(folder, "Base"))
    lines_by_name = dict(BASE, **{name.replace("_", "."): lines for name, lines in files.items()})
    for name, lines in lines_by_name.items():
        with open(os.path.join(folder, "Base", name), "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("cp1251"))


def lines_of(tool, folder, name):
    out = subprocess.run([tool, "cat", "Base/" + name], cwd=folder, capture_output=True,
                         check=True, timeout=30)
    return out.stdout.decode("utf-8").splitlines()
