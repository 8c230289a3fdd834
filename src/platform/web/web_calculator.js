// The page's second view, the calculator: a form whose every field is one option of the design
// command, and the command's own results for it, computed by the command's code (webDesign)
// in a worker of the page as the fields change: its text report, tables made from its JSON,
// its SVG plot, the program's result screen of the same design (webResultScreen) and its
// files to download.
// The design stands in the page's address (#design=lowpass&f=1k&tolerance=5), so a link opens
// it, and every change of a field changes the address.
//
// window.tolvanekCalculator tells how it stands, for the tests: `view`, `runs` (designs
// begun), `done` (designs whose results are all shown), `status` (of the last), `args` (its
// command line after "tolvanek design"), `downloads` (files handed to the browser) and
// `worker` (the designs are made in a worker, not in the page).
//
// (No destructuring here: the toolchain's minifier loses such names.)

(function () {
  'use strict';

  // The form, a row for each field: its key in the address, its label, the command's option
  // (none for the kind and the frequencies, which are the command's arguments), and its kind:
  // a choice, a text as typed, or a switch. A new option of the command is one more row.
  const kFields = [
    { key: 'design', label: 'Filter', type: 'choice', initial: 'lowpass',
      choices: [['lowpass', 'Low pass'], ['highpass', 'High pass'], ['bandpass', 'Band pass'],
                ['notch', 'Twin-T notch']] },
    { key: 'f', label: 'Frequency (Hz)', type: 'text', initial: '1k',
      hint: '1000, 1e3, 1k, 4k7, 2.2M, 15kHz', labelFor: { bandpass: 'Lower cutoff (Hz)' } },
    { key: 'f2', label: 'Upper cutoff (Hz)', type: 'text', initial: '10k', only: 'bandpass' },
    { key: 'tolerance', label: 'Resistor tolerance', option: '--tolerance', type: 'choice',
      initial: '1', choices: [['1', '1 %'], ['5', '5 %'], ['10', '10 %']] },
    { key: 'series', label: 'Resistor series', option: '--series', type: 'choice', initial: '',
      choices: [['', 'The tolerance\u2019s table'], ['E12', 'E12'], ['E24', 'E24'],
                ['E48', 'E48'], ['E96', 'E96'], ['E192', 'E192']] },
    { key: 'source', label: 'Source resistance (\u03a9)', option: '--source-ohms', type: 'text',
      hint: '0 if empty: 50, 4k7' },
    { key: 'load', label: 'Load resistance (\u03a9)', option: '--load-ohms', type: 'text',
      hint: 'open if empty: 10k, 1M' },
    { key: 'loadf', label: 'Load capacitance (F)', option: '--load-farads', type: 'text',
      hint: '0 if empty: 100p, 20pF' },
    { key: 'compensate', label: 'Compensate for source and load (band pass)',
      option: '--compensate', type: 'switch' },
    { key: 'alternatives', label: 'Alternative parts', option: '--alternatives',
      type: 'switch' },
    { key: 'spread', label: 'Tolerance spread', option: '--spread', type: 'switch' },
    { key: 'samples', label: 'Monte Carlo samples', option: '--samples', type: 'text',
      hint: '10000 if empty', needs: 'spread' },
    { key: 'seed', label: 'Seed of the draws', option: '--seed', type: 'text',
      hint: '1 if empty', needs: 'spread' },
    { key: 'captol', label: 'Capacitor tolerance (%)', option: '--cap-tolerance', type: 'text',
      hint: '10 if empty', needs: 'spread' },
    // The part sets: a series, or a stock list pasted into the page, which the command reads
    // as the file named here (written to the page's memory before each run).
    { key: 'capacitors', label: 'Capacitors', option: '--capacitors', type: 'choice',
      initial: '', file: 'capacitors.txt', list: 'capstock',
      choices: [['', 'The ladder'], ['E3', 'E3'], ['E6', 'E6'], ['E12', 'E12'], ['E24', 'E24'],
                ['stock', 'Stock list']] },
    { key: 'capstock', label: 'Capacitors in stock', type: 'list', needs: ['capacitors', 'stock'],
      hint: 'one a line: 1n, 4n7, 100nF, 2.2u; # a comment' },
    { key: 'caprange', label: 'Capacitor range (F)', option: '--cap-range', type: 'text',
      hint: '100p..10u if empty' },
    { key: 'resistors', label: 'Resistors', option: '--resistors', type: 'choice',
      initial: '', file: 'resistors.txt', list: 'resstock',
      choices: [['', 'The tolerance\u2019s table'], ['E12', 'E12'], ['E24', 'E24'],
                ['E48', 'E48'], ['E96', 'E96'], ['E192', 'E192'], ['stock', 'Stock list']] },
    { key: 'resstock', label: 'Resistors in stock', type: 'list', needs: ['resistors', 'stock'],
      hint: 'one a line: 100, 4k7, 10k, 1M; # a comment' },
    { key: 'minohms', label: 'Smallest resistor (\u03a9)', option: '--min-ohms', type: 'text',
      hint: '100 if empty' },
    { key: 'maxohms', label: 'Largest resistor (\u03a9)', option: '--max-ohms', type: 'text',
      hint: '1M if empty' },
    // The joint search: its N follows --search itself.
    { key: 'search', label: 'Search the stock', option: '--search', type: 'switch' },
    { key: 'best', label: 'Results kept', type: 'text', bare: true, hint: '5 if empty',
      needs: 'search' },
    { key: 'neighbours', label: 'Values tried on each side', option: '--neighbours',
      type: 'text', hint: '3 if empty', needs: 'search' },
    // The further figures; --at takes the frequencies as separate arguments.
    { key: 'at', label: 'Gain and phase at (Hz)', option: '--at', type: 'text', many: true,
      hint: 'none if empty: 50 60, 1k' },
    { key: 'figures', label: 'Figures', option: '--figures', type: 'choice', initial: '',
      choices: [['', 'As the options ask'], ['basic', 'The design\u2019s own'],
                ['all', 'All of its kind']] },
  ];

  // A stock list longer than this (as the address writes it) stays out of the address, which
  // then says only that the set is a stock list: links that long are cut by many programs.
  const kLongestListInAddress = 2000;

  // The files to download: the command's arguments for each (`kept` names the report the
  // results already made), its plot, or a picture (`picture`: the plot's, or the program's
  // result screen) as PNG; `tail` is what the file's name adds before its ending.
  const kDownloads = [
    { label: 'JSON', ending: 'json', type: 'application/json', args: ['--format', 'json'],
      kept: 'json' },
    { label: 'CSV', ending: 'csv', type: 'text/csv', args: ['--format', 'csv'], kept: 'csv' },
    { label: 'SPICE netlist', ending: 'cir', type: 'text/plain', args: ['--format', 'spice'] },
    { label: 'ngspice netlist', ending: 'cir', tail: '-ngspice', type: 'text/plain',
      args: ['--format', 'ngspice'] },
    { label: 'Bill of materials', ending: 'csv', tail: '-bom', type: 'text/csv',
      args: ['--format', 'bom'] },
    { label: 'KiCad schematic', ending: 'kicad_sch', type: 'text/plain',
      args: ['--format', 'kicad'] },
    { label: 'SVG plot', ending: 'svg', type: 'image/svg+xml', plot: true },
    { label: 'PNG plot', ending: 'png', type: 'image/png', picture: 'plotPicture' },
    { label: 'Schematic PNG', ending: 'png', tail: '-schematic', type: 'image/png',
      picture: 'screen' },
  ];
  // The downloads made by a run of the command of their own, all of them with every design.
  const kExports = kDownloads.filter((d) => d.args && !d.kept);

  const kPlotFile = '/tmp/tolvanek-plot.svg';
  const kDelay = 200;  // milliseconds of quiet after a change before the design is made

  // --- the command: run in a worker of its own, or in the page where none can start ---

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function bytesAt(pointer, size) {
    return Module.HEAPU8.slice(pointer, pointer + size);
  }

  // Runs `tolvanek design ARGS`; its exit status, standard output and standard error (bytes).
  function runDesign(args) {
    const packed = encoder.encode(args.map((a) => a + '\0').join(''));
    const room = Module._webCommandRoom(packed.length);
    Module.HEAPU8.set(packed, room);
    const status = Module._webDesign();
    return {
      status,
      out: bytesAt(Module._webCommandOut(), Module._webCommandOutSize()),
      err: bytesAt(Module._webCommandErr(), Module._webCommandErrSize()),
    };
  }

  // The command with --plot: its report and the plot it wrote to the page's memory.
  function runWithPlot(args) {
    const run = runDesign(args.concat(['--plot', kPlotFile]));
    run.plot = null;
    if (run.status === 0) {
      run.plot = FS.readFile(kPlotFile);
      FS.unlink(kPlotFile);
    }
    return run;
  }

  function resultScreen(args) {
    const packed = encoder.encode(args.map((a) => a + '\0').join(''));
    Module.HEAPU8.set(packed, Module._webCommandRoom(packed.length));
    if (!Module._webResultScreen()) return null;
    return bytesAt(Module._webPicture(), 640 * 480 * 4);
  }

  // The plot the last run wrote, drawn as RGBA pixels for its PNG: {pixels, width, height}.
  function plotPicture() {
    if (!Module._webPlotPicture()) return null;
    const width = Module._webPictureWidth(), height = Module._webPictureHeight();
    return { pixels: bytesAt(Module._webPicture(), width * height * 4), width, height };
  }

  // A design's runs of the command, in the order the page shows their results, each giving a
  // message for the page: the text report first (whose status decides whether the rest are
  // made), then the JSON for the tables, the plot (with the CSV report, kept for its download;
  // where that refuses an option, the alternatives, with a JSON one), the other files to
  // download and the result screen. The runs share the design's record: only the first makes
  // it.
  function designSteps(args, files) {
    return [
      () => {
        writeStockFiles(files);
        const text = runDesign(args);
        return { step: 'text', status: text.status, out: text.out, err: text.err };
      },
      () => ({ step: 'json', out: runDesign(args.concat(['--format', 'json'])).out }),
      () => {
        const csv = runWithPlot(args.concat(['--format', 'csv']));
        const plotted = csv.status === 0 ? csv : runWithPlot(args.concat(['--format', 'json']));
        const picture = plotted.plot ? plotPicture() : null;
        return { step: 'plot', csv: csv.status === 0 ? csv.out : null,
                 csvRefusal: csv.status === 0 ? null : csv.err, plot: plotted.plot,
                 refusal: plotted.plot ? null : plotted.err, picture: picture ? picture.pixels : null,
                 width: picture ? picture.width : 0, height: picture ? picture.height : 0 };
      },
      () => ({ step: 'exports',
               runs: kExports.map((download) => runDesign(args.concat(download.args))) }),
      () => ({ step: 'screen', pixels: resultScreen(args) }),
    ];
  }

  // The bytes a message carries, handed over rather than copied.
  function carried(message) {
    const buffers = new Set();
    for (const key of Object.keys(message)) {
      if (message[key] instanceof Uint8Array) buffers.add(message[key].buffer);
    }
    return [...buffers];
  }

  // In the worker, this same script is the whole of it: the program's module without its
  // run, answering a design request ({generation, args, files}) with a message for each of its
  // steps. A design runs to its end; the page ends a worker whose design it no longer wants.
  function serveDesigns() {
    Module.noInitialRun = true;
    let ready = false;
    let waiting = null;  // only the latest request made before the module was ready
    const serve = (request) => {
      const steps = designSteps(request.args, request.files);
      for (let i = 0; i < steps.length; ++i) {
        const message = steps[i]();
        message.generation = request.generation;
        self.postMessage(message, carried(message));
        if (message.step === 'text' && message.status !== 0) break;
      }
    };
    self.onmessage = (event) => {
      if (ready) serve(event.data);
      else waiting = event.data;
    };
    Module.onRuntimeInitialized = () => {
      ready = true;
      self.postMessage({ step: 'ready' });
      if (waiting) serve(waiting);
      waiting = null;
    };
  }

  if (typeof document === 'undefined') {
    serveDesigns();
    return;
  }
  // The page's own script, whole, for the worker (it runs while the page's script element is
  // the current one).
  const pageScript = document.currentScript ? document.currentScript.textContent : null;

  const state = { view: 'program', runs: 0, done: 0, status: null, args: [], downloads: 0,
                  worker: false };
  window.tolvanekCalculator = state;

  const body = document.body;
  const section = document.getElementById('calculator');
  const programButton = document.getElementById('view-program');
  const calculatorButton = document.getElementById('view-calculator');
  const fieldsBox = document.getElementById('calc-fields');
  const form = document.getElementById('calc-form');
  const commandText = document.getElementById('calc-command');
  const problem = document.getElementById('calc-problem');
  const results = document.getElementById('calc-results');
  const report = document.getElementById('calc-report');
  const tables = document.getElementById('calc-tables');
  const plot = document.getElementById('calc-plot');
  const screen = document.getElementById('calc-screen');
  const downloadsBox = document.getElementById('calc-downloads');
  const progress = document.getElementById('calc-progress');

  // --- the form, made from the table ---

  const inputs = {};
  const labels = {};
  for (const field of kFields) {
    const id = 'calc-' + field.key;
    const box = document.createElement('div');
    box.className = 'calc-field' + (field.type === 'switch' ? ' flag' : '');
    const label = document.createElement('label');
    label.htmlFor = id;
    label.textContent = field.label;
    let input;
    if (field.type === 'list') {
      input = document.createElement('textarea');
      input.rows = 4;
      input.spellcheck = false;
      input.setAttribute('autocapitalize', 'off');
    } else if (field.type === 'choice') {
      input = document.createElement('select');
      for (const choice of field.choices) input.add(new Option(choice[1], choice[0]));
    } else {
      input = document.createElement('input');
      input.type = field.type === 'switch' ? 'checkbox' : 'text';
      if (field.type === 'text') {
        input.spellcheck = false;
        input.setAttribute('autocapitalize', 'off');
        input.setAttribute('enterkeyhint', 'go');
      }
    }
    input.id = id;
    input.name = field.key;
    if (field.type === 'switch') {
      box.append(input, label);
    } else {
      box.append(label, input);
    }
    if (field.hint) {
      const hint = document.createElement('small');
      hint.id = id + '-hint';
      hint.textContent = field.hint;
      input.setAttribute('aria-describedby', hint.id);
      box.append(hint);
    }
    field.box = box;
    inputs[field.key] = input;
    labels[field.key] = label;
    fieldsBox.append(box);
  }

  function setFields(values) {
    for (const field of kFields) {
      const value = values[field.key];
      const input = inputs[field.key];
      if (field.type === 'switch') {
        input.checked = value !== undefined && value !== '0' && value !== 'false';
      } else if (field.type === 'choice') {
        input.value = value !== undefined ? value : (field.initial || '');
        if (input.selectedIndex < 0) input.value = field.initial || '';
      } else {
        input.value = value !== undefined ? value : (field.initial || '');
      }
    }
    showFieldsOfKind();
  }

  // Only the fields that mean something for the kind and the switches as set.
  function showFieldsOfKind() {
    const kind = inputs.design.value;
    for (const field of kFields) {
      const hidden = (field.only && field.only !== kind) || (field.needs && !needed(field.needs));
      field.box.hidden = !!hidden;
      if (field.labelFor) labels[field.key].textContent = field.labelFor[kind] || field.label;
    }
  }

  // A switch that must be on, or a choice and the value it must have.
  function needed(needs) {
    if (Array.isArray(needs)) return inputs[needs[0]].value === needs[1];
    return inputs[needs].checked;
  }

  function fieldUsed(field) {
    return !field.box.hidden;
  }

  // The command line after "tolvanek design", as the fields give it.
  function argumentsOfFields() {
    const args = [];
    for (const field of kFields) {
      if (!fieldUsed(field)) continue;
      const input = inputs[field.key];
      const value = input.value.trim();
      if (field.type === 'switch') {
        if (input.checked) args.push(field.option);
      } else if (field.type === 'list') {
        // written to its file instead (stockFiles)
      } else if (!field.option) {
        if (!field.bare || value !== '') args.push(value);
      } else if (field.file && value === 'stock') {
        args.push(field.option, field.file);
      } else if (field.many && value !== '') {
        args.push(field.option, ...value.split(/[\s,]+/).filter((v) => v !== ''));
      } else if (value !== '') {
        args.push(field.option, value);
      }
    }
    return args;
  }

  // The stock lists the fields use, as the files the command is given: [name, text].
  function stockFiles() {
    const files = [];
    for (const field of kFields) {
      if (field.file && fieldUsed(field) && inputs[field.key].value === 'stock') {
        files.push([field.file, inputs[field.list].value]);
      }
    }
    return files;
  }

  // The stock lists, as files the command reads; the design the runs shared is forgotten with
  // the lists it was made from.
  function writeStockFiles(files) {
    for (const file of files) FS.writeFile(file[0], file[1]);
    Module._webForgetDesign();
  }

  // The address of the design: its fields that differ from the initial ones, the kind always.
  function addressOfFields() {
    const parts = new URLSearchParams();
    for (const field of kFields) {
      if (!fieldUsed(field)) continue;
      const input = inputs[field.key];
      if (field.type === 'switch') {
        if (input.checked) parts.set(field.key, '1');
      } else if (field.type === 'list') {
        const text = input.value.trim();
        if (text !== '' && encodeURIComponent(text).length <= kLongestListInAddress) {
          parts.set(field.key, text);
        }
      } else if (field.key === 'design' || input.value.trim() !== (field.initial || '')) {
        parts.set(field.key, input.value.trim());
      }
    }
    return '#' + parts.toString();
  }

  function valuesOfAddress() {
    const parts = new URLSearchParams(window.location.hash.slice(1));
    if (!parts.has('design')) return null;
    const values = {};
    for (const field of kFields) {
      if (parts.has(field.key)) values[field.key] = parts.get(field.key);
    }
    return values;
  }

  // A shell's quoting of an argument, for the command line shown above the results.
  function quoted(argument) {
    return /^[A-Za-z0-9_.,:+%\/=-]+$/.test(argument) ? argument
        : "'" + argument.replace(/'/g, "'\\''") + "'";
  }

  // --- the results ---

  function element(name, text, className) {
    const made = document.createElement(name);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  }

  // A name of the JSON's as words, its unit in brackets: "lower_error_percent" is "lower
  // error (%)".
  const kUnits = { hz: 'Hz', percent: '%', db: 'dB', ohms: '\u03a9', farads: 'F', deg: 'degrees',
                   s: 's' };
  // A key as words, its unit left to the value: "lower_hz" is "lower".
  function words(key) {
    const parts = key.split('_');
    if (parts.length > 1 && kUnits[parts[parts.length - 1]]) parts.pop();
    return parts.join(' ');
  }

  // The tables are for reading: six significant digits, hertz, ohms, farads and seconds with
  // their prefix (4700 ohms is "4.7 kΩ"); the text report and the downloads keep every digit.
  const kPrefixes = [[1e12, 'T'], [1e9, 'G'], [1e6, 'M'], [1e3, 'k'], [1, ''], [1e-3, 'm'],
                     [1e-6, '\u00b5'], [1e-9, 'n'], [1e-12, 'p'], [1e-15, 'f']];
  const kPrefixed = ['hz', 'ohms', 'farads', 's'];
  function digits(value) {
    return String(Number(value.toPrecision(6)));
  }
  function engineering(value, unit) {
    if (value === 0 || !isFinite(value)) return digits(value) + ' ' + unit;
    const size = Math.abs(Number(value.toPrecision(6)));
    const [scale, prefix] = kPrefixes.find(([least]) => size >= least) ||
                            kPrefixes[kPrefixes.length - 1];
    return digits(value / scale) + ' ' + prefix + unit;
  }
  // A value of the report as a table shows it, by its key's unit.
  function shown(key, value) {
    if (typeof value !== 'number') return cellText(value);
    const unit = key.split('_').pop();
    if (!kUnits[unit] || !key.includes('_')) return cellText(value);  // counts, seeds: whole
    if (kPrefixed.includes(unit)) return engineering(value, kUnits[unit]);
    return digits(value) + (unit === 'deg' ? '\u00b0' : ' ' + kUnits[unit]);
  }

  function cellText(value) {
    if (value === null) return '\u2013';
    if (Array.isArray(value)) return value.map(cellText).join(', ');
    if (typeof value === 'object') return JSON.stringify(value);
    return String(value);
  }

  function cell(row, value, header) {
    const made = element(header ? 'th' : 'td', cellText(value),
                         typeof value === 'number' ? 'number' : undefined);
    if (header) made.scope = 'row';
    row.append(made);
  }

  function table(caption, head, rows) {
    const made = element('table');
    made.append(element('caption', caption));
    const top = made.createTHead().insertRow();
    for (const name of head) {
      const th = element('th', name);
      th.scope = 'col';
      top.append(th);
    }
    const rest = made.createTBody();
    for (const cells of rows) {
      const row = rest.insertRow();
      cells.forEach((value, i) => cell(row, value, i === 0));
    }
    return made;
  }

  // Tables of the JSON report: the parts, the achieved figures, the circuit, the spread and
  // the alternatives.
  function showTables(report) {
    tables.replaceChildren();
    const parts = Object.keys(report.parts).map((name) => {
      const part = report.parts[name];
      const value = 'ohms' in part ? engineering(part.ohms, '\u03a9') : engineering(part.farads, 'F');
      return [name, value, part.panel];
    });
    tables.append(table('Parts', ['Part', 'Value', 'As the program shows it'], parts));
    const achieved = [];
    for (const key of Object.keys(report.achieved)) {
      const value = report.achieved[key];
      if (Array.isArray(value) && !value.length) continue;
      achieved.push([words(key), shown(key, value)]);
    }
    const requested = Object.keys(report.requested)
        .map((key) => [words(key), shown(key, report.requested[key])]);
    tables.append(table('Requested', ['Figure', 'Value'], requested));
    tables.append(table('Achieved', ['Figure', 'Value'], achieved));
    if (report.circuit) {
      tables.append(table('Circuit', ['Part', 'Value'],
                          Object.keys(report.circuit)
                              .map((key) => [words(key), shown(key, report.circuit[key])])));
    }
    if (report.spread) {
      const figures = [];
      const settings = [];
      for (const key of Object.keys(report.spread)) {
        const value = report.spread[key];
        if (value && typeof value === 'object' && !Array.isArray(value)) {
          figures.push([words(key), ...[value.nominal, value.worst_lowest, value.worst_highest,
                                          value.p5, value.p50, value.p95].map((v) => shown(key, v))]);
        } else {
          settings.push([words(key), shown(key, value)]);
        }
      }
      tables.append(table('Spread', ['Setting', 'Value'], settings));
      tables.append(table('Spread of the figures', ['Figure', 'Nominal', 'Lowest corner',
                          'Highest corner', '5 %', '50 %', '95 %'], figures));
    }
    if (report.alternatives) {
      const rows = [];
      for (const name of Object.keys(report.alternatives)) {
        const part = report.alternatives[name];
        for (const key of Object.keys(part)) {
          const choice = part[key];
          if (choice && typeof choice === 'object' && !Array.isArray(choice)) {
            const figures = Object.keys(choice)
                .filter((k) => !['parts', 'ohms', 'values_ohms', 'connection'].includes(k))
                .map((k) => words(k) + ' ' + shown(k, choice[k])).join('; ');
            rows.push([name + ' ' + words(key), choice.parts, shown('ohms', choice.ohms),
                       figures]);
          } else {
            rows.push([name + ' ' + words(key), cellText(choice), '', '']);
          }
        }
      }
      tables.append(table('Alternatives', ['Choice', 'Parts', 'Ohms', 'Figures'], rows));
    }
    if (report.part_sets) showPartSets(report.part_sets);
    if (report.at) {
      tables.append(table('Gain and phase', ['Frequency', 'Gain', 'Phase'],
                          report.at.map((at) => [shown('hz', at.hz), shown('gain_db', at.gain_db),
                                                 shown('phase_deg', at.phase_deg)])));
    }
    if (report.search) showSearch(report.search);
  }

  function showPartSets(sets) {
    const rows = Object.keys(sets).map((name) => {
      const set = sets[name];
      const low = 'min_ohms' in set ? set.min_ohms : set.min_farads;
      const high = 'max_ohms' in set ? set.max_ohms : set.max_farads;
      const unit = 'min_ohms' in set ? 'min_ohms' : 'min_farads';
      return [words(name), set.set, low === undefined ? null : shown(unit, low),
              high === undefined ? null : shown(unit, high), 'values' in set ? set.values : null];
    });
    tables.append(table('Part sets', ['Parts', 'Set', 'From', 'To', 'Values'], rows));
  }

  // A part of a search's result: its value, or a pair's two values and how they are joined.
  function searchPart(part) {
    const unit = 'ohms' in part ? '\u03a9' : 'F';
    const values = part.values_ohms || part.values_farads;
    if (values) {
      return values.map((v) => engineering(v, unit))
          .join(part.connection === 'parallel' ? ' \u2225 ' : ' + ');
    }
    return engineering('ohms' in part ? part.ohms : part.farads, unit);
  }

  // The search: what it looked at, then its results in their order, each result's parts and
  // figures in a cell of their own (as the alternatives' are), so that the table fits a phone.
  function showSearch(search) {
    const settings = Object.keys(search).filter((key) => key !== 'results')
        .map((key) => [words(key), search[key]]);
    tables.append(table('Search', ['Setting', 'Value'], settings));
    const rows = search.results.map((result, i) => [
      i + 1,
      Object.keys(result.parts).map((name) => name + ' ' + searchPart(result.parts[name]))
          .join('\n'),
      Object.keys(result.achieved).map((key) => words(key) + ' ' + shown(key, result.achieved[key]))
          .join('\n'),
      result.distinct_values, result.part_count]);
    const made = table('Search results', ['#', 'Parts', 'Figures', 'Values', 'Parts'], rows);
    made.classList.add('lines');  // a part or a figure a line
    tables.append(made);
  }

  function showPlot(bytes) {
    plot.replaceChildren();
    if (!bytes) return;
    const parsed = new DOMParser().parseFromString(decoder.decode(bytes), 'image/svg+xml');
    const svg = document.importNode(parsed.documentElement, true);
    svg.setAttribute('aria-hidden', 'true');  // the box around it is the named image
    plot.append(svg);
  }

  const screenContext = screen.getContext('2d', { alpha: false });
  function showScreen(pixels) {
    screen.hidden = !pixels;
    if (pixels) screenContext.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer), 640, 480), 0, 0);
  }

  // What was computed last, for the downloads.
  let last = null;

  // A design is made in steps (designSteps), in the worker, while the page and the program's
  // view go on: the spread of a loaded design takes seconds. A change of the fields meanwhile
  // supersedes the design: the worker still making it is ended and a new one started, and a
  // result of an older design is never shown.
  let generation = 0;
  let request = null;      // the design asked for last
  let worker;              // undefined until the first design; null where none can run
  let workerURL = null;
  let workerReady = false;  // its module is instantiated
  let workerBusy = false;   // a design is being made in it

  function startWorker() {
    try {
      if (!workerURL) {
        workerURL = URL.createObjectURL(new Blob([pageScript], { type: 'text/javascript' }));
      }
      worker = new Worker(workerURL);
      state.worker = true;
    } catch (error) {
      state.worker = false;
      worker = null;
      return;
    }
    workerReady = false;
    workerBusy = false;
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.step === 'ready') {
        workerReady = true;
        return;
      }
      if (message.generation === generation && (message.step === 'screen' ||
          (message.step === 'text' && message.status !== 0))) {
        workerBusy = false;
      }
      take(message);
    };
    // A worker that cannot start (a browser that refuses one made from the page's own text):
    // the designs are made in the page instead.
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      worker = null;
      state.worker = false;
      if (request) runInPage(request);
    };
  }

  function send(asked) {
    if (worker === undefined) startWorker();
    if (!worker) return runInPage(asked);
    if (workerBusy && workerReady) {
      // A design cannot be interrupted: the worker making it goes, with it.
      worker.terminate();
      startWorker();
      if (!worker) return runInPage(asked);
    }
    workerBusy = true;
    worker.postMessage(asked);
  }

  // Without a worker: the same steps in the page, a step at a time.
  function runInPage(asked) {
    const steps = designSteps(asked.args, asked.files);
    const next = () => {
      if (asked.generation !== generation) return;
      const message = steps.shift()();
      message.generation = asked.generation;
      take(message);
      if (steps.length && !(message.step === 'text' && message.status !== 0)) {
        setTimeout(next, 0);
      }
    };
    setTimeout(next, 0);
  }

  function compute() {
    timer = 0;
    if (!runtimeReady) return;
    request = { generation: ++generation, args: argumentsOfFields(), files: stockFiles() };
    commandText.textContent = 'tolvanek design ' + request.args.map(quoted).join(' ');
    ++state.runs;
    state.args = request.args;
    last = null;  // no download of the design before until this one's report has come
    progress.textContent = 'Designing\u2026';
    results.setAttribute('aria-busy', 'true');
    offerDownloads(false);
    send(request);
  }

  function designed() {
    progress.textContent = '';
    results.removeAttribute('aria-busy');
    offerDownloads(true);
    ++state.done;
  }

  // The downloads are offered once the design's files are all made: until then a click would
  // make its file again in the page, which a slow design would hold up.
  function offerDownloads(ready) {
    for (const button of downloadsBox.children) {
      button.setAttribute('aria-disabled', String(!ready));
    }
  }

  // A step's results, shown as they come; those of an older design are dropped.
  function take(message) {
    if (message.generation !== generation) return;
    switch (message.step) {
      case 'text':
        state.status = message.status;
        problem.textContent = decoder.decode(message.err).trim();
        if (message.status !== 0) {
          last = null;
          results.hidden = true;
          return designed();
        }
        last = { args: request.args, files: request.files };
        results.hidden = false;
        report.textContent = decoder.decode(message.out);
        // Nothing of the design before stays beside this one's report.
        tables.replaceChildren();
        showPlot(null);
        showScreen(null);
        return;
      case 'json':
        last.json = message.out;
        return showTables(JSON.parse(decoder.decode(message.out)));
      case 'plot':
        if (message.csv) last.csv = message.csv;
        last.refusals = { csv: message.csvRefusal };
        last.plot = message.plot;
        last.plotRefusal = message.refusal;
        if (message.picture) {
          last.plotPicture = { pixels: message.picture, width: message.width,
                               height: message.height };
        }
        return showPlot(message.plot);
      case 'exports':
        last.exports = {};
        kExports.forEach((download, i) => { last.exports[download.label] = message.runs[i]; });
        return;
      case 'screen':
        if (message.pixels) last.screen = { pixels: message.pixels, width: 640, height: 480 };
        showScreen(message.pixels);
        return designed();
    }
  }

  let timer = 0;
  function computeSoon() {
    showFieldsOfKind();
    const address = addressOfFields();
    if (window.location.hash !== address) history.replaceState(null, '', address);
    clearTimeout(timer);
    timer = setTimeout(compute, kDelay);
  }

  form.addEventListener('input', computeSoon);
  form.addEventListener('change', computeSoon);
  // Enter in a field makes the design at once.
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    clearTimeout(timer);
    showFieldsOfKind();
    compute();
  });

  // --- downloads ---

  function fileName(download) {
    // The kind and the frequencies, which come before the options: tolvanek-lowpass-1k.json.
    const named = [];
    for (const argument of last.args) {
      if (argument.startsWith('-')) break;
      named.push(argument);
    }
    return 'tolvanek-' + named.join('-').replace(/[^A-Za-z0-9.-]+/g, '_') + (download.tail || '') +
        '.' + download.ending;
  }

  function save(bytes, download) {
    const link = document.createElement('a');
    link.download = fileName(download);
    link.href = URL.createObjectURL(new Blob([bytes], { type: download.type }));
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    ++state.downloads;
  }

  // A picture as a PNG file, encoded by the browser, at once: saved within the click, the
  // browser takes it as the click's download.
  function savePicture(picture, download) {
    const canvas = document.createElement('canvas');
    canvas.width = picture.width;
    canvas.height = picture.height;
    canvas.getContext('2d').putImageData(
        new ImageData(new Uint8ClampedArray(picture.pixels.buffer, picture.pixels.byteOffset,
                                            picture.width * picture.height * 4),
                      picture.width, picture.height), 0, 0);
    const encoded = atob(canvas.toDataURL('image/png').split(',')[1]);
    const bytes = new Uint8Array(encoded.length);
    for (let i = 0; i < encoded.length; ++i) bytes[i] = encoded.charCodeAt(i);
    save(bytes, download);
  }

  // A download's file as the design's steps made it: its bytes or picture, or the command's
  // line that refused it. (The downloads are offered only once every step has come.)
  function fileOf(download) {
    if (download.picture) {
      const picture = last[download.picture];
      const refusal = download.picture === 'plotPicture' ? last.plotRefusal : null;
      return picture ? { picture } : { refusal, missing: !refusal };
    }
    if (download.plot) return last.plot ? { out: last.plot } : { refusal: last.plotRefusal };
    if (download.kept) {
      return last[download.kept] ? { out: last[download.kept] }
                                 : { refusal: last.refusals[download.kept] };
    }
    const run = last.exports[download.label];
    return run.status === 0 ? { out: run.out } : { refusal: run.err };
  }

  function downloadOf(download) {
    const file = fileOf(download);
    if (file.picture) return savePicture(file.picture, download);
    if (file.out) return save(file.out, download);
    problem.textContent = file.missing ? 'tolvanek: no picture of this design to save'
                                       : decoder.decode(file.refusal).trim();
  }

  for (const download of kDownloads) {
    const button = element('button', download.label);
    button.type = 'button';
    button.setAttribute('aria-label', 'Download the ' + download.label);
    button.addEventListener('click', () => {
      if (last && button.getAttribute('aria-disabled') !== 'true') downloadOf(download);
    });
    downloadsBox.append(button);
  }

  // --- the views ---

  function showView(view, focus) {
    state.view = view;
    body.dataset.view = view;
    section.hidden = view !== 'calculator';
    programButton.setAttribute('aria-pressed', String(view === 'program'));
    calculatorButton.setAttribute('aria-pressed', String(view === 'calculator'));
    if (view === 'calculator') {
      const address = addressOfFields();
      if (window.location.hash !== address) history.replaceState(null, '', address);
      if (focus) inputs.design.focus();
      clearTimeout(timer);
      compute();
    } else {
      if (window.location.hash) {
        history.replaceState(null, '', window.location.pathname + window.location.search);
      }
      window.dispatchEvent(new Event('resize'));  // the picture's room is back: fit it anew
      if (focus) document.getElementById('screen').focus();
    }
  }
  programButton.addEventListener('click', () => showView('program', true));
  // The keyboard's way between the views: in the program's view every other key may be the
  // program's, Tab and Enter too. (The program leaves every Alt combination to the page.)
  const kViewKeys = { KeyP: 'program', KeyC: 'calculator' };
  window.addEventListener('keydown', (event) => {
    if (!event.altKey || !event.shiftKey || event.ctrlKey || event.metaKey) return;
    const view = kViewKeys[event.code];
    if (!view) return;
    event.preventDefault();
    showView(view, true);
  });
  calculatorButton.addEventListener('click', () => showView('calculator', true));

  function openAddress() {
    const values = valuesOfAddress();
    if (!values) return false;
    setFields(values);
    showView('calculator', false);
    return true;
  }
  window.addEventListener('hashchange', openAddress);

  let runtimeReady = false;
  const previousInitialized = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    if (previousInitialized) previousInitialized();
    runtimeReady = true;
    if (state.view === 'calculator') setTimeout(compute, 0);
  };

  setFields({});
  if (!openAddress()) {
    body.dataset.view = 'program';
  }
})();
