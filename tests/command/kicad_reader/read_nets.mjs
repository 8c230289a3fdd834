// Reads a KiCad schematic with kicadts and prints what it connects, as JSON on one line: every
// symbol (reference, value, library symbol, whether it is in the bill of materials and on the
// board) and every net (its labels and its pins as "R1.1"), and the points that lie off the
// 1.27 mm grid. Pins join wires and labels where they meet end to end; a label also joins a
// wire anywhere along it; labels of one name are one net.
//
//   node read_nets.mjs FILE.kicad_sch

import { readFileSync } from "node:fs"
import { parseKicadSch } from "kicadts"

const schematic = parseKicadSch(readFileSync(process.argv[2], "utf8"))

const key = (x, y) => `${Math.round(x * 1000)},${Math.round(y * 1000)}`
const parent = new Map()
const find = (item) => {
  if (!parent.has(item)) parent.set(item, item)
  let root = item
  while (parent.get(root) !== root) root = parent.get(root)
  parent.set(item, root)
  return root
}
const join = (a, b) => parent.set(find(a), find(b))

const offGrid = []
const onGrid = (x, y) => {
  for (const v of [x, y]) {
    if (Math.abs(v / 1.27 - Math.round(v / 1.27)) > 1e-6) offGrid.push([x, y])
  }
}

// The library's pins of each symbol, as the symbol draws them (y upwards).
const libraryPins = new Map()
for (const symbol of schematic.libSymbols?.symbols ?? []) {
  const pins = []
  for (const unit of [symbol, ...symbol.subSymbols]) {
    for (const pin of unit.pins) pins.push({ number: pin.numberString, x: pin.at.x, y: pin.at.y })
  }
  libraryPins.set(symbol.libraryId, pins)
}

const symbols = []
for (const symbol of schematic.symbols) {
  const field = (name) => symbol.properties.find((p) => p.key === name)?.value
  const reference = field("Reference")
  const { x, y, angle } = symbol.at
  if ((angle ?? 0) !== 0 || symbol.mirror) throw new Error(`${reference}: rotated or mirrored`)
  onGrid(x, y)
  const pins = libraryPins.get(symbol.libraryId)
  if (!pins) throw new Error(`${reference}: no library symbol ${symbol.libraryId}`)
  for (const pin of pins) {
    // The schematic's y runs downwards.
    const px = x + pin.x, py = y - pin.y
    onGrid(px, py)
    join(`pin:${reference}.${pin.number}`, `point:${key(px, py)}`)
  }
  symbols.push({
    reference,
    value: field("Value"),
    lib: symbol.libraryId,
    inBom: symbol.inBom ?? true,
    onBoard: symbol.onBoard ?? true,
  })
}

const wires = schematic.wires.map((wire) => wire.points.points.map((p) => [p.x, p.y]))
wires.forEach((points, w) => {
  for (const [x, y] of points) {
    onGrid(x, y)
    join(`wire:${w}`, `point:${key(x, y)}`)
  }
})
for (const junction of schematic.junctions) {
  find(`point:${key(junction.at.x, junction.at.y)}`)
}

const along = ([x1, y1], [x2, y2], [x, y]) => {
  const cross = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1)
  const within = Math.min(x1, x2) - 1e-6 <= x && x <= Math.max(x1, x2) + 1e-6 &&
    Math.min(y1, y2) - 1e-6 <= y && y <= Math.max(y1, y2) + 1e-6
  return Math.abs(cross) < 1e-6 && within
}
for (const label of schematic.labels) {
  const { x, y } = label.at
  onGrid(x, y)
  join(`label:${label.value}`, `point:${key(x, y)}`)
  wires.forEach((points, w) => {
    for (let i = 1; i < points.length; ++i) {
      if (along(points[i - 1], points[i], [x, y])) join(`label:${label.value}`, `wire:${w}`)
    }
  })
}

const nets = new Map()
for (const item of parent.keys()) {
  const root = find(item)
  if (!nets.has(root)) nets.set(root, { labels: [], pins: [] })
  const [kind, name] = [item.slice(0, item.indexOf(":")), item.slice(item.indexOf(":") + 1)]
  if (kind === "label") nets.get(root).labels.push(name)
  if (kind === "pin") nets.get(root).pins.push(name)
}
const found = [...nets.values()].filter((net) => net.pins.length || net.labels.length)
for (const net of found) {
  net.labels.sort()
  net.pins.sort()
}

console.log(JSON.stringify({
  version: schematic.version,
  symbols,
  nets: found,
  offGrid,
}))
