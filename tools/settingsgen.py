#!/usr/bin/env python3
"""Generates an engine's settings table from its settings rows.

    settingsgen.py SETTINGS OPS OUTDIR [--double]

SETTINGS holds `section NAME`, `names LIST A B ...` lines (a list of names
that the rows after it share as `name @LIST`) and one row per value:
    key | operation | form | default | range | fallback | where
(the table's head says what each column takes). OPS is the engine's
operation table (rmigen.py): every operation a row names must be there, a
getter and a setter of the form the row says. OUTDIR receives <If>Settings.h,
the rows (namespace engine_settings::<engine>, for everyone that needs a
value's key, range or names), and <If>Bindings.h, each row bound to its
operations through the interface, in table order, for the settings
procedures (namespace <engine>). With --double it receives
<If>SettingsDouble.h instead: the links' recording fake engine
(<If>Cases.h, rmigen.py --test) keeping the values of the settings file's
rows as state, from the table's defaults, for a test's engine double.
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from rmigen import Table  # noqa: E402

VALUE_FORMS = {'switch': 'Switch', 'number': 'Number', 'rate': 'Rate', 'name': 'Name'}
TEXT_FORMS = {'text', 'group', 'entry'}
WHERE = {'file', 'registry', 'channel', '-'}


class SettingsError(Exception):
    pass


class Row:
    def __init__(self, cols, lists):
        if len(cols) != 7:
            raise SettingsError('a row has seven columns')
        self.key, self.op, form, self.default, self.range, self.fallback, where = cols
        words = form.split()
        self.form = words[0]
        if self.form not in VALUE_FORMS and self.form not in TEXT_FORMS:
            raise SettingsError(f'unknown form {self.form!r}')
        self.names, self.list, self.first, self.extra = [], None, 0, None
        if self.form == 'name':
            for word in words[1:]:
                if word.startswith('+'):
                    self.first = int(word[1:])
                elif word.startswith('@'):
                    if word[1:] not in lists:
                        raise SettingsError(f'no names {word}')
                    self.list = word[1:]
                    self.names = lists[self.list]
                elif '=' in word:
                    name, value = word.split('=')
                    self.extra = (name, int(value))
                else:
                    self.names.append(word)
            if not self.names:
                raise SettingsError('a name form lists its names')
        self.where = set(where.split())
        if not self.where <= WHERE:
            raise SettingsError(f'unknown place in {where!r}')
        self.pair = None
        if '.' in self.op:
            self.op, self.pair = self.op.split('.')
        base = self.op
        if self.pair:
            base = re.sub(r'Size$', '', self.op) + self.pair[0].upper() + self.pair[1:]
        # Rows no operation reaches, and registry values only, by their key.
        by_key = self.key != '-' and (self.op == '-' or 'file' not in self.where)
        self.cname = 'k' + (self.key if by_key else base)
        if self.form in VALUE_FORMS:
            self.low, self.high = self.bounds()
            self.fallback_value = self.value(self.fallback)
            self.initial = None if self.default == '-' else self.value(self.default)

    def value(self, text):
        if self.form == 'switch':
            if text not in ('true', 'false'):
                raise SettingsError(f'{text!r} is no switch')
            return 1 if text == 'true' else 0
        if self.form == 'name':
            if self.extra and text == self.extra[0]:
                return self.extra[1]
            if text not in self.names:
                raise SettingsError(f'{text!r} is none of the names')
            return self.first + self.names.index(text)
        return int(text)

    def bounds(self):
        if self.range != '-':
            low, high = self.range.split('..')
            return self.value(low), self.value(high)
        if self.form == 'switch':
            return 0, 1
        if self.form == 'name':
            return self.first, self.first + len(self.names) - 1
        raise SettingsError(f'a {self.form} row gives its range')


class Settings:
    def __init__(self, path, ops_path):
        self.ops = Table(ops_path)
        self.section, self.rows, lists = None, [], {}
        for number, line in enumerate(Path(path).read_text().splitlines(), 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            try:
                if '|' in line:
                    self.rows.append(Row([c.strip() for c in line.split('|')], lists))
                    continue
                key, *values = line.split()
                if key == 'section':
                    self.section = values[0]
                elif key == 'names':
                    lists[values[0]] = values[1:]
                else:
                    raise SettingsError(f'unknown line {key!r}')
            except (SettingsError, ValueError, IndexError) as error:
                sys.exit(f'{path}:{number}: {error}')
        self.lists = lists
        self.engine = self.ops.iface[:-2].lower()  # OrrinIf -> orrin
        self.by_name = {op.name: op for op in self.ops.ops}
        try:
            self.check()
        except SettingsError as error:
            sys.exit(f'{path}: {error}')

    def op(self, name, kind, ins):
        op = self.by_name.get(name)
        if not op or op.kind != kind or len(op.params) != ins:
            raise SettingsError(f'{self.ops.iface} has no {name} for a setting')
        return op

    def check(self):
        names = [r.cname for r in self.rows]
        if len(set(names)) != len(names):
            raise SettingsError('row names repeat')
        for i, row in enumerate(self.rows):
            if row.op == '-':
                continue
            if row.pair:
                setter = self.op('set' + row.op, 'S', 2)
                if row.pair not in [n for _, n in setter.params]:
                    raise SettingsError(f'set{row.op} has no {row.pair}')
                self.op('get' + row.op, 'Q', 2)
            elif row.form == 'entry':
                self.op('set' + row.op, 'S', 1)
                self.op('get' + row.op, 'Q', 0)
                self.op('get' + row.op + 'FriendlyName', 'Q', 1)
                self.count_op(row)
            else:
                self.op('set' + row.op, 'S', 1)
                self.op('get' + row.op, 'Q', 0)

    def count_op(self, row):
        for name in ('getNum' + row.op + 's', 'getNum' + row.op):
            if name in self.by_name:
                return name
        raise SettingsError(f'{self.ops.iface} has no count for {row.op}')


def cstring(text):
    return 'nullptr' if text is None else '"' + text + '"'


def setting(s, row):
    fields = [f'.key = {cstring(None if row.key == "-" else row.key)}']
    form = VALUE_FORMS.get(row.form, 'Text')
    fields.append(f'.form = Form::{form}')
    if row.form in VALUE_FORMS:
        fields += [f'.low = {row.low}', f'.high = {row.high}', f'.fallback = {row.fallback_value}']
        if row.form == 'name':
            names = f'k{row.list[0].upper() + row.list[1:]}Names' if row.list else f'{row.cname}Names'
            fields += [f'.names = {names}', f'.nameCount = {len(row.names)}']
            if row.first:
                fields.append(f'.first = {row.first}')
            if row.extra:
                fields += [f'.extra = {row.cname}{row.extra[0]}', f'.extraName = {cstring(row.extra[0])}']
    if 'registry' in row.where:
        fields.append('.registry = true')
    if 'file' in row.where:
        fields.append('.file = true')
    if row.form in VALUE_FORMS and row.initial is not None:
        fields += [f'.initial = {row.initial}', '.hasInitial = true']
    elif row.form not in VALUE_FORMS and row.default != '-':
        fields.append(f'.initialText = {cstring(row.default)}')
    return f'inline constexpr Setting {row.cname}{{' + ', '.join(fields) + '};'


def names_array(name, names):
    items = ', '.join(cstring(n) for n in names)
    return f'inline constexpr const char* {name}[] = {{{items}}};'


def settings_header(s):
    out = [f'// Generated by tools/settingsgen.py from {s.ops.iface}.settings: do not edit.',
           f'// The rows of section "{s.section}": each value\'s key, form, range, fallback',
           '// and default, for the engine, its proxy and the programs.',
           '#pragma once', '', '#include "engine_settings.h"', '',
           f'namespace engine_settings::{s.engine} {{', '',
           f'inline constexpr const char* kSection = "{s.section}";']
    for name, names in s.lists.items():
        out.append(names_array(f'k{name[0].upper() + name[1:]}Names', names))
    for row in s.rows:
        if row.form == 'name' and not row.list:
            out.append(names_array(f'{row.cname}Names', row.names))
        if row.extra:
            out.append(f'inline constexpr int {row.cname}{row.extra[0]} = {row.extra[1]};')
    out.append('')
    out += [setting(s, row) for row in s.rows]
    values = [r.cname for r in s.rows if r.form in VALUE_FORMS and 'file' in r.where]
    out += ['', '// The value rows of the settings file, in file order.',
            'inline constexpr const Setting* kFile[] = {' + ', '.join('&' + v for v in values) + '};', '',
            f'}}  // namespace engine_settings::{s.engine}', '']
    return '\n'.join(out)


def value_binding(s, row, engine):
    if row.form == 'rate':
        get = f'return engine_settings::rateValue(e.get{row.op}());'
    else:
        get = f'return static_cast<long long>(e.get{row.op}());'
    kind = s.by_name['set' + row.op].params[0][0]
    set_ = f'e.set{row.op}(v != 0);' if kind == 'bool' else f'e.set{row.op}(static_cast<{kind}>(v));'
    return [f'.get = []({engine}& e) -> long long {{ {get} }}', f'.set = []({engine}& e, long long v) {{ {set_} }}']


def binding(s, row, second):
    """One initializer of the bindings' array: the row's access, the row (and
    its pair's second), the operations as functions, the channel marks."""
    engine, rows, access = s.ops.iface, f'engine_settings::{s.engine}', 'engine_settings::Access'
    head = [f'.row = &{rows}::{row.cname}']
    if row.op == '-':
        kind, fields = 'Own', []
    elif row.pair:
        a, b = (n for _, n in s.by_name['set' + row.op].params)
        kind = 'Pair'
        head.append(f'.second = &{rows}::{second.cname}')
        fields = [f'.getPair = []({engine}& e) {{ std::pair<int, int> p; e.get{row.op}(p.first, p.second); return p; }}',
                  f'.setPair = []({engine}& e, int {a}, int {b}) {{ e.set{row.op}({a}, {b}); }}']
    elif row.form in VALUE_FORMS:
        kind, fields = 'Value', value_binding(s, row, engine)
    elif row.form == 'entry':
        kind = 'Entry'
        fields = [f'.get = []({engine}& e) -> long long {{ return e.get{row.op}(); }}',
                  f'.set = []({engine}& e, long long v) {{ e.set{row.op}(static_cast<int>(v)); }}',
                  f'.count = []({engine}& e) {{ return e.{s.count_op(row)}(); }}',
                  f'.nameAt = []({engine}& e, int i) {{ return koString(e.get{row.op}FriendlyName(i)); }}']
    else:
        kind = 'Group' if row.form == 'group' else 'Text'
        fields = [f'.getText = []({engine}& e) {{ return koString(e.get{row.op}()); }}',
                  f'.setText = []({engine}& e, const koString& t) {{ e.set{row.op}(t); }}']
    if 'channel' in row.where:
        fields.append('.channel = true')
    if 'set' + row.op in s.ops.follow:
        fields.append('.movesChannel = true')
    return '    {' + ', '.join([f'.access = {access}::{kind}'] + head + fields) + '},'


def bindings_header(s):
    iface = s.ops.iface
    out = [f'// Generated by tools/settingsgen.py from {iface}.settings: do not edit.',
           f'// Each row of section "{s.section}" that an operation reaches, bound to its',
           f'// getter and setter of {iface}, in table order: what the settings procedures',
           '// walk to write, read and store the settings.',
           '#pragma once', '', '#include <utility>', '', f'#include "{iface}.h"',
           f'#include "{iface}Settings.h"', '#include "settings_binding.h"', '',
           f'namespace {s.engine} {{', '',
           f'inline constexpr engine_settings::Binding<{iface}> kSettings[] = {{']
    # Rows bound by the same pair of operations make one binding.
    i = 0
    while i < len(s.rows):
        row = s.rows[i]
        if not row.where - {'-'}:
            i += 1
            continue
        second = s.rows[i + 1] if row.pair and i + 1 < len(s.rows) else None
        if row.pair and (second is None or second.op != row.op or not second.pair):
            sys.exit(f'{iface}.settings: {row.key} has no second of its pair')
        out.append(binding(s, row, second))
        i += 2 if row.pair else 1
    out += ['};', '', f'}}  // namespace {s.engine}', '']
    return '\n'.join(out)


def double_header(s):
    iface = s.ops.iface
    fields, methods = [], []
    for row in s.rows:
        if row.op == '-' or row.pair or 'file' not in row.where or row.form == 'entry':
            continue
        setter, getter = s.by_name['set' + row.op], s.by_name['get' + row.op]
        kind = setter.params[0][0]
        member = '_' + row.op[0].lower() + row.op[1:]
        if row.form in VALUE_FORMS:
            fields.append(f'  {kind} {member} = {row.initial if row.form != "switch" else ("true" if row.initial else "false")};')
        else:
            kind = 'koString'
            fields.append(f'  koString {member}{{{cstring(row.default) if row.default != "-" else ""}}};')
        const = ' const' if getter.const else ''
        methods.append(f'  void set{row.op}({setter.params[0][0]} value) override {{ store({member}, value); }}')
        if getter.ret.endswith('&'):
            methods.append(f'  {getter.ret} get{row.op}(){const} override {{ return {member}; }}')
        else:
            methods.append(f'  {getter.ret} get{row.op}(){const} override {{ return load({member}); }}')
    out = [f'// Generated by tools/settingsgen.py from {iface}.settings: do not edit.',
           f'// The links\' recording fake of {iface} keeping the values of the settings',
           '// file\'s rows as state, from the table\'s defaults: each setter stores, its',
           '// getter answers what was stored. For a test\'s engine double.',
           '#pragma once', '', '#include <mutex>', '', f'#include "{iface}Cases.h"', '',
           f'class {iface}SettingsDouble : public {iface}Fake {{', ' public:']
    out += methods
    out += ['', ' protected:',
            '  template <typename T, typename V>',
            '  void store(T& field, const V& value) {',
            '    std::lock_guard<std::recursive_mutex> guard(_lock);',
            '    field = value;',
            '  }',
            '  template <typename T>',
            '  T load(const T& field) const {',
            '    std::lock_guard<std::recursive_mutex> guard(_lock);',
            '    return field;',
            '  }',
            '',
            '  mutable std::recursive_mutex _lock;',
            '',
            ' private:']
    out += fields
    out += ['};', '']
    return '\n'.join(out)


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[4:] not in ([], ['--double']):
        sys.exit(__doc__)
    s = Settings(sys.argv[1], sys.argv[2])
    out = Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)
    iface = s.ops.iface
    files = ((f'{iface}Settings.h', settings_header(s)), (f'{iface}Bindings.h', bindings_header(s)))
    if sys.argv[4:] == ['--double']:
        files = ((f'{iface}SettingsDouble.h', double_header(s)),)
    for name, text in files:
        path = out / name
        if not path.exists() or path.read_text() != text:
            path.write_text(text)


if __name__ == '__main__':
    main()
