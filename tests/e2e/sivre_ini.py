"""The configuration file "sivre.ini", written and read from the test side.

A separate implementation of the scrambling routine and of the plain text's
layout, so that end-to-end tests can create files for the program and check the
files it writes without trusting its own code. Everything is bytes; str values
are taken as latin-1, one byte per character.
"""

HEAD_SIZE = 188
SEP = b"__"
TAG = {"B": b"-SIVRE=", "D": b"-SIVREF"}

# (record name, width) of the database edition's head after the tag.
HEAD_FIELDS = [
    ("W_TIPO_BD", 1),
    ("W_USER_ROOT_BD", 20),
    ("W_SENHA_ROOT_BD", 20),
    ("W_DATABASE_BD", 20),
    ("W_IP_BANCO_DADOS", 120),
]

# The list's ten values in file order.
LIST_FIELDS = [
    "W_VALOR_LEVADO_1",
    "W_VALOR_LEVADO_2",
    "W_VALOR_LEVADO_3",
    "WDIRETORIO",
    "W_SERVIDOR_OU_ESTACAO",
    "W_IP_SERVIDOR",
    "WLETRAMAPEAMENTO",
    "WCOMPARTILHAMENTO",
    "WDIR_SERVIDOR",
    "WMANTERMAPEAMENTO",
]
# Written trimmed of blanks at both ends.
TRIMMED = {"WDIRETORIO", "W_IP_SERVIDOR", "WCOMPARTILHAMENTO", "WDIR_SERVIDOR"}


def _b(value):
    return value.encode("latin-1") if isinstance(value, str) else bytes(value)


def _keystream_step(state, w):
    """One position of the routine: the new state and the new W."""
    hi, lo = state >> 8, state & 0xFF
    mixed = lo ^ hi
    t = (hi << 8) | mixed
    n = mixed & 15
    t = ((t >> n) | (t << (16 - n))) & 0xFFFF
    state = ((t ^ w) + 16) & 0xFFFF
    rounds = (state & 0x1E) + 2
    while rounds:
        n = (rounds - 1) & 15
        w = ((w >> n) | (w << (16 - n))) & 0xFFFF
        w = ((w & 0xFF) << 8) | (~(w >> 8) & 0xFF)
        w = (((w << 1) | (w >> 15)) & 0xFFFF) ^ 0xAAAA
        low = w & 0xFF
        w = (w & 0xFF00) | (((low << 1) | (low >> 7)) & 0xFF)
        rounds -= 2
    return state, w


def criptografar(data, key):
    """Scrambles or unscrambles (the routine is its own inverse)."""
    data, key = _b(data), _b(key)
    if len(key) < 2:
        return b""
    state = (key[0] | (key[1] << 8)) ^ len(key)
    w = 0xAAAA
    out = bytearray()
    for i, byte in enumerate(data):
        state, w = _keystream_step(state, w)
        out.append(byte ^ key[i % len(key)] ^ (w & 0xFF))
    return bytes(out)


def _fill(value, width):
    return _b(value).strip(b" ")[:width].ljust(width, b" ")


def _edition(edition):
    """The edition asked for, else the one under test."""
    if edition is not None:
        return edition
    from harness import EDITION
    return EDITION


def build_plain(values=None, edition=None, carried=(b"", b"", b"")):
    """The plain text as the program's writer lays it out from a record, in the
    given edition (by default the one under test).

    values maps record names to texts; missing ones count as empty. The
    program always writes the carried values empty; carried lets a fixture
    hold others.
    """
    values = values or {}
    edition = _edition(edition)
    if edition == "D":
        text = TAG["D"] + b" " * (HEAD_SIZE - 7)
    else:
        text = TAG["B"] + b"".join(_fill(values.get(name, b""), w) for name, w in HEAD_FIELDS)
    for i, name in enumerate(LIST_FIELDS):
        v = _b(carried[i]) if i < 3 else _b(values.get(name, b""))
        if name in TRIMMED:
            v = v.strip(b" ")
        text += v + SEP
    return text


def parse_plain(plain, edition=None):
    """What the program's reader of the given edition (by default the one under
    test) gives for a plain text.

    Returns a dict: "tag_found", the five head values (blanks when no tag),
    and the list values that the list reaches (absent ones are not set).
    """
    plain = _b(plain)
    tag = TAG["D"] if _edition(edition) == "D" else TAG["B"]
    out = {}
    at = plain.find(tag)
    out["tag_found"] = at >= 0
    if at >= 0:
        rest = plain[at + len(tag):]
        pos = 0
        for name, width in HEAD_FIELDS:
            out[name] = rest[pos:pos + width]
            pos += width
    else:
        for name, width in HEAD_FIELDS:
            out[name] = b" " * width
    lst = plain[HEAD_SIZE:]
    i, n, acc = 0, 0, bytearray()
    while i < len(lst) and n < len(LIST_FIELDS):
        if lst[i:i + 2] == SEP:
            out[LIST_FIELDS[n]] = bytes(acc)
            n += 1
            acc = bytearray()
            i += 2
        else:
            acc.append(lst[i])
            i += 1
    return out


def default_key():
    from harness import build_settings
    return build_settings()["CHAVE_CRIPTOGRAFIA"]


def write_plain(path, plain, key=None):
    with open(path, "wb") as f:
        f.write(criptografar(plain, key if key is not None else default_key()))


def read_plain(path, key=None):
    with open(path, "rb") as f:
        return criptografar(f.read(), key if key is not None else default_key())


def write_file(path, values=None, key=None, edition=None, carried=(b"", b"", b"")):
    """A "sivre.ini" for the given record."""
    write_plain(path, build_plain(values, edition, carried), key)


def read_file(path, key=None, edition=None):
    return parse_plain(read_plain(path, key), edition)
