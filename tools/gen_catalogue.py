#!/usr/bin/env python3
"""Writes the two effect catalogues assets/data/v1.0.6_alg_data.json and v1.0.7_alg_data.json.

The catalogue content (model names, descriptions, parameters) is our own. The files follow the
format the app's loader reads: root -> "PluginProperties" -> "Modules" -> "Catalog", every number
written as a JSON string, each category's "Index" equal to its position in "Catalog".

Run from the repository root:  python3 tools/gen_catalogue.py
The output is deterministic; commit it together with any change to this script.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "assets", "data")

# Control types. A rotary knob is Type "0": a continuous face. The knob only steps by whole units
# (one per 200 ms of dragging) when its display type says so, which the app decides from the code,
# range and step; a nonzero Type here would make every rotary knob step.
KNOB, LIST, SWITCH, BAND, SLIDER = 0, 2, 3, 4, 5
TYPES = {str(t) for t in (KNOB, LIST, SWITCH, BAND, SLIDER)}


def num(x):
    """Decimal text of a number, the way the catalogue writes every number."""
    x = float(x)
    if x.is_integer():
        return str(int(x))
    return ("%.6f" % x).rstrip("0").rstrip(".")


# Entry counts of the list codes; a list parameter's range must stay inside its list.
LIST_SIZES = {
    "ValToStr_000": 2, "ValToStr_001": 3, "ValToStr_002": 2, "ValToStr_003": 2, "ValToStr_004": 2,
    "ValToStr_005": 2, "ValToStr_006": 3, "ValToStr_007": 2, "ValToStr_008": 2, "ValToStr_009": 3,
    "ValToStr_010": 2, "ValToStr_011": 2, "ValToStr_012": 2, "ValToStr_013": 2, "ValToStr_014": 2,
    "ValToStr_015": 3, "ValToStr_016": 5, "ValToStr_018": 2, "ValToStr_024": 10, "ValToStr_027": 2,
    "ValToStr_031": 3, "ValToStr_036": 4, "ValToStr_037": 4, "ValToStr_038": 4, "ValToStr_041": 2,
    "ValToStr_042": 2, "ValToStr_044": 3, "ValToStr_045": 2, "ValToStr_048": 4, "ValToStr_049": 3,
    "ValToStr_050": 2, "ValToStr_052": 3, "ValToStr_053": 3, "ValToStr_054": 2, "ValToStr_055": 2,
    "ValToStr_069": 4, "ValToStr_073": 2, "ValToStr_074": 4, "ValToStr_075": 2, "ValToStr_076": 6,
    "ValToStr_077": 5, "ValToStr_079": 6, "ValToStr_081": 2, "ValToStr_082": 2, "ValToStr_087": 2,
    "ValToStr_090": 12, "ValToStr_091": 2, "ValToStr_092": 14, "ValToStr_095": 2, "ValToStr_096": 3,
    "ValToStr_097": 5, "ValToStr_098": 2, "ValToStr_099": 5, "ValToStr_100": 5, "ValToStr_103": 6,
    "ValToStr_109": 11, "ValToStr_111": 2, "ValToStr_112": 2, "ValToStr_113": 4, "ValToStr_114": 2,
    "ValToStr_119": 3, "ValToStr_120": 2, "ValToStr_123": 2, "ValToStr_127": 4, "ValToStr_128": 3,
    "ValToStr_129": 3, "ValToStr_133": 6, "ValToStr_139": 7, "ValToStr_141": 3, "ValToStr_143": 2,
    "ValToStr_145": 2, "ValToStr_146": 3, "ValToStr_148": 3, "ValToStr_149": 5, "ValToStr_151": 3,
    "ValToStr_153": 4, "ValToStr_154": 11, "ValToStr_155": 8, "ValToStr_157": 6, "ValToStr_166": 2,
    "ValToStr_168": 5, "ValToStr_169": 9, "ValToStr_173": 31, "ValToStr_174": 4, "ValToStr_175": 3,
    "ValToStr_176": 5, "ValToStr_185": 13, "ValToStr_186": 7, "ValToStr_190": 7,
    "0x99999999": 11,
}
OTHER_CODES = [
    "ValToStr_022", "ValToStr_023", "ValToStr_025", "ValToStr_040", "ValToStr_063", "ValToStr_064",
    "ValToStr_065", "ValToStr_066", "ValToStr_115", "ValToStr_130", "ValToStr_136", "ValToStr_150",
    "ValToStr_030", "ValToStr_163", "ValToStr_164", "ValToStr_165", "ValToStr_032", "ValToStr_033",
    "ValToStr_034", "ValToStr_035", "ValToStr_137", "ValToStr_039", "ValToStr_057", "ValToStr_058",
    "ValToStr_061", "ValToStr_062", "ValToStr_070", "ValToStr_101", "ValToStr_126", "ValToStr_140",
    "ValToStr_167", "ValToStr_043", "ValToStr_047", "ValToStr_059", "ValToStr_060", "ValToStr_072",
    "ValToStr_078", "ValToStr_105", "ValToStr_106", "ValToStr_107", "ValToStr_108", "ValToStr_142",
    "ValToStr_144", "ValToStr_147", "ValToStr_156", "ValToStr_152", "ValToStr_088", "ValToStr_116",
    "ValToStr_117",
]
assert len(LIST_SIZES) - 1 + len(OTHER_CODES) == 138


# ---------------------------------------------------------------------------------------------
# Parameter builders. Each returns a dict without "ID"; the model assigns IDs by position.

def knob(name, code, lo, hi, default, step=1.0, typ=KNOB, **extra):
    d = {"Name": name, "Type": str(typ), "Codeing": code, "DisplayMin": num(lo), "DisplayMax": num(hi),
         "DefaultValue": num(default)}
    if step is not None:
        d["Step"] = num(step)
    d.update(extra)
    return d


def lst(name, code, default=0, lo=0, hi=None):
    if hi is None:
        hi = LIST_SIZES[code] - 1
    assert 0 <= lo <= hi < LIST_SIZES[code], (name, code)
    return knob(name, code, lo, hi, default, step=None, typ=LIST)


def switch(name, default=0, sync=None, code="ValToStr_000"):
    d = knob(name, code, 0, 1, default, step=None, typ=SWITCH)
    if sync is not None:
        d["Sync"] = str(sync)
    return d


# Frequently used parameters.
def gain(name="Gain", default=5):
    return knob(name, "", 0, 10, default, 0.1)


def tone(name, default=5):
    return knob(name, "", 0, 10, default, 0.1)


def level(name="Level", default=0, code="ValToStr_039"):
    return knob(name, code, -20, 20, default, 0.5)


def mix(name="Mix", default=50):
    return knob(name, "ValToStr_030", 0, 100, default, 1)


def low_cut(default=19):
    return knob("Low Cut", "ValToStr_022", 19, 1000, default, 1)


def high_cut(default=20001):
    return knob("High Cut", "ValToStr_023", 1000, 20001, default, 1)


# ---------------------------------------------------------------------------------------------
# Models

class Model:
    def __init__(self, name, en, cn, params, info_en=None, info_cn=None, classify=None, code=None,
                 signal=None, single=False, en2=None, cn2=None):
        self.name, self.en, self.cn, self.params = name, en, cn, params
        self.info_en, self.info_cn = info_en, info_cn
        self.classify, self.code, self.signal, self.single = classify, code, signal, single
        self.en2, self.cn2 = en2, cn2


def model_json(m, module, code, info_en, info_cn):
    o = {"Name": m.name, "Module": module, "Code": str(code)}
    if m.classify:
        o["classify"] = m.classify
    o["descriptionEN"] = m.en
    o["descriptionCN"] = m.cn
    if m.en2:
        o["descriptionEN2"] = m.en2
        o["descriptionCN2"] = m.cn2
    o["desInforEN"] = m.info_en if m.info_en is not None else info_en
    o["desInforCN"] = m.info_cn if m.info_cn is not None else info_cn
    if m.signal is not None:
        o["Signal"] = str(m.signal)
    knobs = []
    for i, p in enumerate(m.params):
        k = dict(p)
        k.setdefault("ID", str(i))
        if i % 4 == 1:
            k["knobID"] = str(i)  # some definitions carry the optional front-panel knob number
        knobs.append(order_knob(k))
    o["Widget"] = knobs[0] if m.single else knobs
    return o


KNOB_KEYS = ["Name", "ID", "knobID", "Type", "Codeing", "DisplayMin", "DisplayMax", "DefaultValue",
             "Step", "Sync", "SyncDefault"]


def order_knob(k):
    return {key: k[key] for key in KNOB_KEYS if key in k}


def rotate(pool, i, n):
    return [pool[(i + j) % len(pool)] for j in range(n)]


# --- DYN --------------------------------------------------------------------------------------

def comp(name, en, cn, extra=()):
    return Model(name, en, cn, [knob("Sustain", "ValToStr_030", 0, 100, 50), knob("Attack", "ValToStr_063", 1, 200, 20),
                                level(), *extra])


DYN = [
    comp("Opto Leveler", "Smooth optical-style compressor that evens out picking.",
         "平滑的光电风格压缩，让拨弦力度更均匀。", [knob("Release", "ValToStr_040", 10, 2000, 300)]),
    comp("Bus Glue", "Gentle mix-bus compressor for a polished, glued-together tone.",
         "柔和的总线压缩，让音色更紧凑、更完整。", [knob("Ratio", "ValToStr_059", 1, 20.1, 4, 0.1)]),
    comp("Ruby Squeeze", "Punchy pedal compressor with a strong, clicky attack.",
         "冲击力强的单块压缩，起音清脆明显。", [lst("Mode", "ValToStr_055")]),
    comp("Studio FET", "Fast FET-style studio compressor for snappy clean parts.",
         "快速的 FET 风格录音室压缩，适合干脆的清音段落。", [lst("Circuit", "ValToStr_045"), knob("Ratio", "ValToStr_059", 1, 20.1, 8, 0.1)]),
    comp("Sustainer", "Long sustain compressor for singing leads.",
         "长延音压缩，适合歌唱般的独奏。", [switch("Bright")]),
    Model("Peak Limiter", "Brick-wall limiter that keeps peaks under control.", "砖墙式限幅器，牢牢控制峰值。",
          [knob("Threshold", "ValToStr_061", -40, 0, -6, 0.5), knob("Ratio", "ValToStr_060", 1, 20.1, 20.1, 0.1),
           knob("Release", "ValToStr_115", 10, 1000, 100), level()]),
    Model("Noise Gate", "Classic noise gate that mutes hum between phrases.", "经典噪声门，在乐句间隙消除底噪。",
          [knob("Threshold", "ValToStr_057", -96, 0, -60, 1), knob("Range", "ValToStr_058", -96, 0, -80, 1),
           knob("Release", "ValToStr_115", 10, 1000, 150)]),
    Model("Smart Gate", "Gate with hold time that follows the input closely.", "带保持时间的智能噪声门，紧跟输入信号。",
          [knob("Threshold", "ValToStr_057", -96, 0, -55, 1), knob("Hold", "ValToStr_066", 0, 500, 20),
           knob("Release", "ValToStr_115", 10, 1000, 80), lst("Key Input", "ValToStr_154")]),
    Model("Duck Gate", "Ducker that lowers the signal while you play hard.", "闪避效果，强力弹奏时自动压低音量。",
          [knob("Threshold", "ValToStr_057", -96, 0, -30, 1), knob("Depth", "ValToStr_043", 0, 10, 5, 0.5),
           knob("Release", "ValToStr_040", 10, 2000, 400)]),
    Model("Clean Boost", "Transparent boost with up to 20 dB of clean gain.", "透明的增益提升，最多 20 dB 干净增益。",
          [knob("Boost", "ValToStr_062", 0, 20, 6, 0.5), lst("Voice", "ValToStr_001"), switch("Bright")]),
    Model("Treble Booster", "Treble booster that cuts through the band.", "高音提升，帮助吉他穿透乐队。",
          [knob("Boost", "ValToStr_062", 0, 20, 10, 0.5), lst("Low Cut", "ValToStr_037", 2), level()]),
    Model("Slow Swell", "Automatic volume swell for violin-like attacks.", "自动音量渐起，模拟小提琴般的起音。",
          [knob("Rise", "ValToStr_136", 10, 2000, 400), knob("Threshold", "ValToStr_057", -96, 0, -40, 1), level()]),
    comp("Vintage Tube Comp", "Warm tube compressor with slow, musical release.", "温暖的电子管压缩，释放缓慢而有音乐感。",
         [knob("Release", "ValToStr_040", 10, 2000, 600)]),
    comp("Country Squash", "Bright, heavy compression for chicken-picking.", "明亮而强烈的压缩，适合乡村勾弦。",
         [knob("Ratio", "ValToStr_059", 1, 20.1, 10, 0.1), lst("Input", "ValToStr_073")]),
    Model("Multi Dyn", "Three-band compressor for even lows, mids and highs.", "三段压缩，让低、中、高频各自平衡。",
          [knob("Low Comp", "ValToStr_030", 0, 100, 40), knob("Mid Comp", "ValToStr_030", 0, 100, 40),
           knob("High Comp", "ValToStr_030", 0, 100, 40), knob("Output", "ValToStr_126", -20, 20, 0, 0.5)]),
    Model("Expander", "Downward expander that adds dynamics back to squashed signals.", "向下扩展器，为过度压缩的信号找回动态。",
          [knob("Threshold", "ValToStr_057", -96, 0, -45, 1), knob("Ratio", "ValToStr_059", 1, 20.1, 2, 0.1),
           knob("Attack", "ValToStr_063", 1, 200, 5)]),
    Model("Sidechain Duck", "Ducks the effect level from an external key input.", "由外部键控输入控制的闪避效果。",
          [lst("Key Input", "ValToStr_154", 1), knob("Depth", "ValToStr_043", 0, 10, 0, 0.5),
           knob("Release", "ValToStr_115", 10, 1000, 200)]),
]

# --- FREQ (pitch, synth, filter) ----------------------------------------------------------------

FREEZE = Model(
    "Freeze", "Captures the note you play and holds it as an endless pad; hold it with a footswitch.",
    "捕捉你弹奏的音符并无限延续成铺底音色，可用脚踏开关保持。",
    [mix(default=100), knob("Release", "ValToStr_065", 10, 5000, 800), level(), switch("Hold"),
     lst("Resolution", "ValToStr_174", 1), switch("Momentary")],
    info_en="Hold latches the frozen sound; with Momentary on it only lasts while the switch is pressed.",
    info_cn="Hold 锁定冻结的声音；打开 Momentary 时仅在按住开关期间保持。",
    code=0x4000034, signal=2,
    en2="Captures the note you play and holds it as an endless pad.",
    cn2="捕捉你弹奏的音符并无限延续成铺底音色。")

FEEDBACK = Model(
    "Feedback", "Controlled amp feedback that blooms into a sustained harmonic.",
    "可控的音箱回授效果，音符会逐渐绽放成持续的泛音。",
    [knob("Sensitivity", "", 0, 10, 6, 0.1), lst("Harmonic", "ValToStr_092", 13), knob("Rise", "ValToStr_136", 10, 2000, 600),
     mix(default=40), switch("Latch")],
    code=0x4000035)

VOCAL_HARMONY = Model(
    "Vocal Harmony", "Intelligent harmonies for a vocal microphone, following key and scale.",
    "为人声话筒生成智能和声，跟随调性与音阶。",
    [lst("Key", "ValToStr_185"), lst("Scale", "ValToStr_186"), lst("Voice 1", "ValToStr_190", 3),
     lst("Voice 2", "ValToStr_190", 4), mix(default=50), level()],
    classify="Vocal", code=0x4000036)


def pitch(name, en, cn, params, classify="Pitch", **kw):
    return Model(name, en, cn, params, classify=classify, **kw)


FREQ = [
    pitch("Octave Down", "Tracks your playing one octave below.", "追踪你的演奏，在低八度叠加声部。",
          [knob("Octave", "ValToStr_030", 0, 100, 60), knob("Dry", "ValToStr_030", 0, 100, 80), lst("Tracking", "ValToStr_087")]),
    pitch("Dual Octave", "Adds octaves above and below the dry note.", "在原音上下同时叠加八度。",
          [lst("Interval", "ValToStr_133"), mix(default=50), lst("Tracking", "ValToStr_087", 1)]),
    pitch("Pitch Shift", "Fixed-interval pitch shifter from an octave down to two octaves up.",
          "固定音程移调，从低八度到高两个八度。",
          [lst("Shift", "ValToStr_173", 14), mix(default=50), level()]),
    pitch("Detune", "Subtle detune for a wide doubled sound.", "轻微失谐，营造宽阔的双音效果。",
          [knob("Detune", "ValToStr_088", -50, 50, 10, 1), knob("Delay", "ValToStr_150", 0, 50, 10), mix(default=50)]),
    pitch("Smart Harmony", "Diatonic harmonizer that stays in key.", "保持在调内的自然音阶和声器。",
          [lst("Key", "ValToStr_090"), lst("Scale", "ValToStr_155"), lst("Interval", "ValToStr_092", 9), mix(default=50)]),
    pitch("Major Minor", "Two-voice harmonizer with major and minor modes.", "大小调两声部和声器。",
          [lst("Key", "ValToStr_090"), lst("Mode", "ValToStr_091"), knob("Voice", "ValToStr_047", 0, 3, 0, 1),
           mix(default=50)]),
    pitch("Bend Rise", "Expression-controlled pitch bend up to two octaves.", "可用表情踏板控制的移调弯音，最高两个八度。",
          [lst("Range", "ValToStr_133", 3), knob("Position", "ValToStr_163", 0, 100, 0), lst("Response", "ValToStr_151"),
           mix(default=100)]),
    pitch("Capo", "Virtual capo that transposes the whole guitar.", "虚拟变调夹，整体移调吉他。",
          [knob("Semitone", "", -12, 12, 0, 1, typ=SLIDER), level()]),
    FREEZE,
    FEEDBACK,
    VOCAL_HARMONY,
    Model("Vocal Doubler", "Doubles a vocal with a slightly delayed, detuned copy.", "用轻微延迟并失谐的副本加厚人声。",
          [knob("Detune", "ValToStr_088", -50, 50, 8, 1), knob("Delay", "ValToStr_150", 0, 50, 18), mix(default=40)],
          classify="Vocal"),
    Model("Formant Vox", "Shifts vocal formants between vowel shapes.", "在不同元音之间移动人声共振峰。",
          [lst("Vowel", "ValToStr_079"), knob("Rate", "ValToStr_032", 0.1, 10, 1, 0.1), mix(default=60)],
          classify="Vocal"),
    Model("Talk Filter", "Vowel filter that makes the guitar speak.", "元音滤波器，让吉他“开口说话”。",
          [lst("Vowel A", "ValToStr_079", 0), lst("Vowel B", "ValToStr_079", 4), knob("Sensitivity", "", 0, 10, 5, 0.1),
           lst("Direction", "ValToStr_075")], classify="Filter"),
    Model("Mono Synth", "Monophonic guitar synth with a resonant filter.", "带共振滤波的单音吉他合成器。",
          [lst("Wave", "ValToStr_113"), knob("Cutoff", "ValToStr_072", 100, 8000, 1200, 10), knob("Resonance", "", 0, 10, 4, 0.1),
           lst("Filter", "ValToStr_074"), mix(default=70)], classify="Synth"),
    Model("Poly Synth", "Polyphonic square-wave synth for chords.", "适合和弦的复音方波合成器。",
          [lst("Wave", "ValToStr_076", 2), knob("Attack", "ValToStr_063", 1, 200, 30), knob("Cutoff", "ValToStr_078", 100, 8000, 2500, 10),
           mix(default=60)], classify="Synth"),
    Model("Ring Mod", "Ring modulator for metallic, bell-like tones.", "环形调制器，带来金属般的钟声音色。",
          [knob("Frequency", "ValToStr_137", 20, 2000, 440, 1), lst("Mode", "ValToStr_114"), mix(default=50)], classify="Synth"),
    Model("Step Filter", "Tempo-stepped resonant filter.", "按节拍跳变的共振滤波器。",
          [knob("Rate", "ValToStr_152", 0.09, 10, 2, 0.01), lst("Filter", "ValToStr_128", 1), knob("Resonance", "", 0, 10, 6, 0.1),
           lst("Steps", "ValToStr_149", 2)], classify="Filter"),
    Model("Sweep Filter", "Slow LFO filter sweep with selectable response.", "可选响应曲线的慢速 LFO 滤波扫频。",
          [knob("Rate", "ValToStr_152", 0.09, 10, 0.5, 0.01), lst("Curve", "ValToStr_095"), lst("Type", "ValToStr_042"),
           knob("Low Freq", "ValToStr_105", 100, 2000, 300, 10), knob("High Freq", "ValToStr_106", 1000, 8000, 3000, 10)],
          classify="Filter"),
    Model("Bass Synth", "Sub-octave synth voice for bass lines.", "用于贝斯线条的低八度合成音色。",
          [lst("Wave", "ValToStr_113", 3), knob("Cutoff", "ValToStr_107", 50, 2000, 400, 10), lst("Sub", "ValToStr_127"),
           mix(default=80)], classify="Synth"),
    Model("Pitch Fork", "Jumps the pitch by an interval with a smooth glide.", "带平滑滑音的音程跳跃效果。",
          [lst("Interval", "ValToStr_092", 13), knob("Glide", "ValToStr_130", 0, 500, 50), lst("Direction", "ValToStr_075", 0),
           mix(default=100)], classify="Pitch"),
]

FREQ_FILL = [
    ("Shimmer Pitch", "Pitch", "Octave-up shimmer that blooms behind the dry tone.", "在原音后方绽放的高八度微光效果。"),
    ("Sitar Drone", "Synth", "Buzzing drone with sympathetic strings.", "带共鸣弦的嗡鸣持续音。"),
    ("Envelope Synth", "Synth", "Envelope-controlled synth sweep.", "由包络控制的合成器扫频。"),
    ("Low Pass Sweep", "Filter", "Resonant low-pass that opens as you dig in.", "随拨弦力度打开的共振低通滤波。"),
    ("Band Sweep", "Filter", "Narrow band-pass sweep for vocal tones.", "窄带通扫频，带来人声般的音色。"),
    ("Comb Tone", "Filter", "Comb filter for hollow, metallic colours.", "梳状滤波，营造空洞的金属色彩。"),
    ("Crystal Octave", "Pitch", "Bright octave-up with a glassy top.", "明亮通透的高八度效果。"),
    ("Sub Octave", "Pitch", "Deep sub octave that tracks single notes.", "追踪单音的深沉低八度。"),
    ("Organ Pad", "Synth", "Drawbar-style organ voice from your guitar.", "从吉他生成拉杆风格的风琴音色。"),
    ("Brass Synth", "Synth", "Bright brass-style synth stab.", "明亮的铜管风格合成音色。"),
    ("Strings Pad", "Synth", "Slow string pad under your chords.", "在和弦下方缓慢展开的弦乐铺底。"),
    ("Formant Filter", "Filter", "Formant filter that moves between vowels.", "在元音之间移动的共振峰滤波器。"),
    ("Pitch Glide", "Pitch", "Smooth portamento between notes.", "音符之间的平滑滑音。"),
    ("Fifth Harmony", "Pitch", "Adds a perfect fifth above the note.", "在音符上方叠加纯五度。"),
    ("Drop Tune", "Pitch", "Drops the whole guitar by up to an octave.", "将整把吉他最多降低一个八度。"),
    ("Chord Harmony", "Pitch", "Three-voice chord harmonizer.", "三声部和弦和声器。"),
    ("Wave Shaper", "Synth", "Wavefolding synth with rich overtones.", "折叠波形合成，泛音丰富。"),
    ("Bit Synth", "Synth", "Lo-fi 8-bit synth voice.", "低保真 8 位合成音色。"),
    ("Resonator", "Filter", "Tuned resonator that rings with your notes.", "随音符共鸣的调音共振器。"),
    ("Phase Filter", "Filter", "Notch filter with a stereo offset.", "带立体声偏移的陷波滤波。"),
    ("Harmony Pad", "Pitch", "Soft harmony pad with a slow attack.", "缓慢起音的柔和和声铺底。"),
    ("Octave Fuzz Synth", "Synth", "Square-wave octave synth with grit.", "带颗粒感的方波八度合成。"),
    ("Tilt Filter", "Filter", "Tilts the tone between dark and bright.", "在暗与亮之间倾斜音色。"),
    ("Chromatic Shift", "Pitch", "Chromatic shifter for dive and rise effects.", "用于俯冲与上扬效果的半音移调器。"),
    ("Auto Filter", "Filter", "Tempo LFO filter in low, band or high pass.", "低通、带通或高通的节拍 LFO 滤波。"),
]
FREQ_POOL = [
    lambda: lst("Filter", "ValToStr_128"), lambda: lst("Wave", "ValToStr_076"), lambda: knob("Frequency", "ValToStr_108", 100, 8000, 1000, 10),
    lambda: knob("Width", "ValToStr_164", 0, 180, 90, 1), lambda: knob("Blend", "ValToStr_163", 0, 100, 50), lambda: lst("Slope", "ValToStr_151", 1),
    lambda: knob("Tone Freq", "ValToStr_137", 20, 2000, 800, 1), lambda: lst("Shift", "ValToStr_173", 17),
]
for i, (n, cls, en, cn) in enumerate(FREQ_FILL):
    FREQ.append(Model(n, en, cn, [*[f() for f in rotate(FREQ_POOL, i, 2)], mix(default=50), level()], classify=cls))
assert len(FREQ) == 46, len(FREQ)

# --- WAH -------------------------------------------------------------------------------------------

WAH_NAMES = [
    ("Classic Wah", "The classic rocking-pedal wah.", "经典的摇踏式哇音。"),
    ("Vocal Wah", "Throaty wah with a strong vowel peak.", "带有强烈元音峰值的喉音哇音。"),
    ("Wide Wah", "Wide-range wah that reaches deep lows.", "可扫到深沉低频的宽范围哇音。"),
    ("Funk Wah", "Tight, quacky wah for rhythm playing.", "紧凑而“呱呱”作响的节奏哇音。"),
    ("Bass Wah", "Low-tuned wah for bass guitar.", "为贝斯调低频段的哇音。"),
    ("Fuzz Wah", "Aggressive wah voiced for fuzz.", "为法兹调校的激进哇音。"),
    ("Auto Wah", "Envelope wah that follows your picking.", "跟随拨弦力度的包络哇音。"),
    ("Touch Wah", "Touch-sensitive filter with up or down sweep.", "可上扫或下扫的触感滤波。"),
    ("LFO Wah", "Wah swept by a steady LFO.", "由稳定 LFO 扫动的哇音。"),
    ("Smooth Wah", "Soft, rounded wah for clean tones.", "柔和圆润的清音哇音。"),
    ("Peak Wah", "Fixed-peak wah with selectable centre.", "可选中心频率的固定峰值哇音。"),
    ("Deep Wah", "Deep, dark wah with a long sweep.", "扫程较长的深沉暗色哇音。"),
    ("Sharp Wah", "Bright, cutting wah for leads.", "明亮穿透的独奏哇音。"),
]
WAH = []
for i, (n, en, cn) in enumerate(WAH_NAMES):
    if n in ("Auto Wah", "Touch Wah", "LFO Wah"):
        params = [knob("Sensitivity", "", 0, 10, 5, 0.1), lst("Direction", "ValToStr_075"),
                  knob("Rate", "ValToStr_152", 0.09, 10, 0.09 if n != "LFO Wah" else 1.5, 0.01), lst("Filter", "ValToStr_128", 1), mix(default=100)]
    elif n == "Peak Wah":
        params = [lst("Peak", "ValToStr_016", 2), knob("Q", "", 0.5, 10, 3, 0.1), level()]
    else:
        params = [knob("Position", "ValToStr_163", 0, 100, 50), knob("Low Freq", "ValToStr_035", 200, 800, 350, 1),
                  knob("High Freq", "ValToStr_035", 1000, 3000, 2200, 1), lst("Range", "ValToStr_008"),
                  lst("Voice", "ValToStr_123" if i % 2 else "ValToStr_120"), level()]
    WAH.append(Model(n, en, cn, params, classify="Wah"))

# --- DRV -------------------------------------------------------------------------------------------

DRV_BASE = [
    ("Jade Drive", "Overdrive", "Mid-humped overdrive that tightens a tube amp.", "中频突出的过载，能收紧电子管音箱。"),
    ("Blue Hour Drive", "Overdrive", "Touch-sensitive blues overdrive.", "对触感敏感的布鲁斯过载。"),
    ("Clearwater Drive", "Overdrive", "Transparent drive that keeps your amp's character.", "保留音箱本色的透明过载。"),
    ("Golden Drive", "Overdrive", "Warm, smooth low-gain drive.", "温暖顺滑的低增益过载。"),
    ("Timber Drive", "Overdrive", "Open, dynamic drive with a wide range.", "开阔而有动态的宽范围过载。"),
    ("Edge Driver", "Overdrive", "Edge-of-breakup drive with switchable voice.", "可切换音色的临界破音过载。"),
    ("Tube Pusher", "Overdrive", "Tube-style preamp pusher.", "电子管风格的前级推动。"),
    ("Twin Stage OD", "Overdrive", "Two-stage overdrive with mid gain or harmony voice.", "两级过载，可选中增益或和声音色。"),
    ("Crunch Block", "Distortion", "Amp-like crunch in a box.", "单块中的音箱式破音。"),
    ("Gravel Dist", "Distortion", "Gritty op-amp distortion.", "粗粝的运放失真。"),
    ("Grind Dist", "Distortion", "Tight modern distortion for riffs.", "适合扫弦即兴的紧致现代失真。"),
    ("Heavy Plate", "Distortion", "High-gain distortion with scooped mids.", "中频凹陷的高增益失真。"),
    ("Metal Core", "Distortion", "Saturated metal distortion with a deep low end.", "低频深沉的饱和金属失真。"),
    ("Lead Burner", "Distortion", "Singing lead distortion.", "歌唱般的独奏失真。"),
    ("Crystal Dist", "Distortion", "Clear, articulate distortion.", "清晰有颗粒的失真。"),
    ("Mosfet Drive", "Distortion", "Dynamic MOSFET-clipped distortion.", "MOSFET 削波的动态失真。"),
    ("Wall Fuzz", "Fuzz", "Thick, sustaining fuzz wall.", "厚重而延绵的法兹音墙。"),
    ("Round Fuzz", "Fuzz", "Round vintage fuzz that cleans up with the volume knob.", "圆润的复古法兹，收音量即可变干净。"),
    ("Three-Stage Fuzz", "Fuzz", "Raspy three-transistor fuzz.", "沙哑的三晶体管法兹。"),
    ("Octave Fuzz", "Fuzz", "Fuzz with an octave-up ring.", "带高八度鸣响的法兹。"),
    ("Sputter Fuzz", "Fuzz", "Gated, sputtering fuzz.", "带门限、断续爆裂的法兹。"),
    ("Bit Crusher", "Fuzz", "Digital decimator for lo-fi grit.", "低保真数字降采样失真。"),
    ("Bass Grinder HQ", "Bass", "High-quality bass distortion that keeps the low end solid.", "保持低频扎实的高品质贝斯失真。"),
    ("Bass Drive", "Bass", "Bass overdrive with clean blend.", "可混入干净信号的贝斯过载。"),
    ("Bass Fuzz", "Bass", "Fuzz voiced for bass guitar.", "为贝斯调校的法兹。"),
    ("Bass Preamp Drive", "Bass", "Bass preamp-drive with wide EQ.", "EQ 范围宽阔的贝斯前级过载。"),
]
DRV_LISTS = [
    lambda: lst("Voice", "ValToStr_002"), lambda: lst("Mode", "ValToStr_003"), lambda: lst("Voice", "ValToStr_011"),
    lambda: lst("Body", "ValToStr_012"), lambda: lst("Texture", "ValToStr_013"), lambda: lst("Focus", "ValToStr_014"),
    lambda: lst("Channel", "ValToStr_041"), lambda: lst("Clip", "ValToStr_044"), lambda: lst("Clip", "ValToStr_045"),
    lambda: lst("Character", "ValToStr_053"), lambda: lst("Stage", "ValToStr_054"), lambda: lst("Voicing", "ValToStr_119"),
    lambda: lst("Voicing", "ValToStr_176", 4), lambda: lst("Mid", "ValToStr_129"), lambda: lst("Range", "ValToStr_081"),
    lambda: lst("Version", "ValToStr_007"), lambda: lst("Revision", "ValToStr_005"), lambda: lst("Polarity", "ValToStr_166"),
]
DRV = []
for i, (n, cls, en, cn) in enumerate(DRV_BASE):
    params = [gain("Drive", 5), tone("Tone"), level()]
    params.append(DRV_LISTS[i % len(DRV_LISTS)]())
    if cls == "Bass":
        params += [lst("Input", "ValToStr_073", 1), mix("Blend", 60), low_cut(19)]
    elif i % 3 == 0:
        params.append(high_cut(12000))
    DRV.append(Model(n, en, cn, params, classify=cls))
# More drives, named after their feel.
DRV_MORE = ["Amber", "Cobalt", "Rust", "Ivory", "Onyx", "Slate", "Copper", "Garnet", "Cedar", "Flint", "Quartz", "Sable"]
for i, w in enumerate(DRV_MORE):
    kind = ["Overdrive", "Distortion", "Fuzz"][i % 3]
    cn_kind = {"Overdrive": "过载", "Distortion": "失真", "Fuzz": "法兹"}[kind]
    name = "%s %s" % (w, {"Overdrive": "OD", "Distortion": "Dist", "Fuzz": "Fuzz"}[kind])
    params = [gain("Drive", 6), tone("Tone"), level(), DRV_LISTS[(i + 5) % len(DRV_LISTS)]()]
    DRV.append(Model(name, "%s with its own %s voicing." % (kind, w.lower()),
                     "一款%s，带有独特的音色取向。" % cn_kind, params, classify=kind))
assert len(DRV) == 38, len(DRV)

# --- AMP and PRE AMP ------------------------------------------------------------------------------

AMP_WORDS = ["Amber", "Basalt", "Cinder", "Driftwood", "Ember", "Falcon", "Granite", "Harbor", "Indigo",
             "Juniper", "Kestrel", "Lantern", "Marble", "Nightjar", "Obsidian", "Pioneer", "Quarry",
             "Redwood", "Saffron", "Tundra", "Umber", "Willow", "Yarrow", "Zephyr"]
AMP_STYLES = [
    ("Clean", "Clean", "sparkling clean amp with lots of headroom", "拥有大量余量的闪亮清音音箱"),
    ("Crunch", "Crunch", "crunchy amp that breaks up as you dig in", "用力拨弦即开始破音的 Crunch 音箱"),
    ("Lead", "Lead", "high-gain lead amp with singing sustain", "延音如歌的高增益独奏音箱"),
    ("Metal", "High Gain", "tight, saturated high-gain amp", "紧致饱和的高增益音箱"),
    ("Bass", "Bass", "bass amp with a deep, round low end", "低频深沉圆润的贝斯音箱"),
]
AMP_POOL = [
    lambda: lst("Heat", "ValToStr_004"), lambda: lst("Channel", "ValToStr_006"), lambda: lst("Mode", "ValToStr_009"),
    lambda: lst("Voice", "ValToStr_010"), lambda: lst("Mode", "ValToStr_015"), lambda: lst("Power", "ValToStr_018", 1),
    lambda: lst("Boost", "ValToStr_048"), lambda: lst("Character", "ValToStr_049"), lambda: lst("Era", "ValToStr_050"),
    lambda: lst("Mid Switch", "ValToStr_052", 2), lambda: lst("Power Tube", "ValToStr_139"), lambda: lst("Tube Swap", "ValToStr_169"),
    lambda: knob("Sag", "ValToStr_043", 0, 10, 0, 0.5), lambda: knob("Channel No.", "ValToStr_047", 0, 2, 0, 1),
    lambda: lst("Mid Freq", "ValToStr_016", 2), lambda: knob("Master Trim", "ValToStr_140", -20, 20, 0, 0.5),
    lambda: knob("Input Trim", "ValToStr_167", -20, 20, 0, 0.5), lambda: switch("Bright"),
]


def amp_models(count, kind):
    models = []
    for w in AMP_WORDS:
        for (sname, cls, en_style, cn_style) in AMP_STYLES:
            if len(models) == count:
                return models
            i = len(models)
            name = "%s %s" % (w, sname) if kind == "AMP" else "%s %s Pre" % (w, sname)
            params = [gain(), tone("Bass"), tone("Middle"), tone("Treble")]
            if kind == "AMP":
                params += [tone("Presence"), tone("Master")]
            else:
                params += [lst("Preamp Tube", "ValToStr_168", i % 5), knob("Output", "ValToStr_126", -20, 20, 0, 0.5)]
            params += [p() for p in rotate(AMP_POOL, i * 2, 2)]
            what_en = "Amplifier" if kind == "AMP" else "Preamp (no power amp stage)"
            what_cn = "音箱头" if kind == "AMP" else "前级（不含后级功放）"
            models.append(Model(name, "%s: a %s." % (what_en, en_style), "%s：%s。" % (what_cn, cn_style), params,
                                classify=cls, signal=1))
    return models


AMP = amp_models(93, "AMP")
PRE = amp_models(94, "PRE AMP")
assert len(AMP) == 93 and len(PRE) == 94

# --- CAB -------------------------------------------------------------------------------------------

CAB_SIZES = [("1x8", "1×8"), ("1x10", "1×10"), ("1x12", "1×12"), ("2x10", "2×10"), ("2x12", "2×12"),
             ("4x10", "4×10"), ("4x12", "4×12"), ("8x10", "8×10"), ("1x15", "1×15"), ("2x15", "2×15"),
             ("4x12 Slant", "4×12 斜面"), ("2x12 Open", "2×12 开背")]
CAB_WOODS = ["Pine", "Birch", "Oak", "Maple", "Cedar", "Ply"]
CAB = []
for i in range(68):
    size, size_cn = CAB_SIZES[i % len(CAB_SIZES)]
    wood = CAB_WOODS[(i // len(CAB_SIZES)) % len(CAB_WOODS)]
    name = "%s %s" % (size, wood)
    mic_a = ["ValToStr_024", "ValToStr_153"][i % 2]
    params = [lst("Mic", mic_a), lst("Position", "ValToStr_157", 1), knob("Distance", "", 0, 12, 1, 0.5),
              low_cut(80), high_cut(12000), level()]
    if i % 3 == 0:
        params += [lst("Mic B", "ValToStr_109"), knob("Mic Mix", "ValToStr_163", 0, 100, 50), lst("Mic B Phase", "ValToStr_166")]
    if i % 4 == 1:
        params += [knob("Angle", "ValToStr_165", 0, 90, 0, 1), knob("Pan", "ValToStr_117", -50, 50, 0, 1)]
    if i % 5 == 2:
        params.append(knob("Room", "ValToStr_030", 0, 100, 10))
    CAB.append(Model(name, "%s cabinet in %s, recorded with our own microphone set-ups." % (size, wood.lower()),
                     "%s 箱体（%s 木），使用我们自己的话筒摆位录制。" % (size_cn, {"Pine": "松", "Birch": "桦", "Oak": "橡",
                                                                    "Maple": "枫", "Cedar": "雪松", "Ply": "多层"}[wood]),
                     params, classify=size.split()[0]))

# --- IR --------------------------------------------------------------------------------------------

IR = []
IR_ROOMS = ["Close", "Mid", "Far", "Room", "Blend"]
for i in range(30):
    size, size_cn = CAB_SIZES[i % 6 + 2]
    room = IR_ROOMS[i // 6]
    IR.append(Model("IR %s %s" % (size, room), "Factory impulse response of a %s cabinet, %s microphone." % (size, room.lower()),
                    "出厂脉冲响应：%s 箱体，%s 拾音。" % (size_cn, {"Close": "近距", "Mid": "中距", "Far": "远距", "Room": "房间",
                                                            "Blend": "混合"}[room]),
                    [level(), low_cut(80), high_cut(12000), mix(default=100)], classify="Factory IR",
                    code=0x0A000000 + i))
for i in range(50):
    # Positions 30 and up stand for the processor's user IR slots: the editor renames them after
    # the slots' names, and their codes are the user IR codes 0x0A100000 + slot.
    IR.append(Model("User IR %d" % (i + 1), "User impulse response slot %d." % (i + 1), "用户脉冲响应槽位 %d。" % (i + 1),
                    [level(), low_cut(80), high_cut(12000), mix(default=100)], classify="User IR",
                    info_en="Import your own WAV files into the user IR slots.", info_cn="可将你自己的 WAV 文件导入用户 IR 槽位。",
                    code=0x0A100000 + i))

# --- EQ --------------------------------------------------------------------------------------------

def graphic(name, bands, en, cn):
    # A band slider keeps whole numbers, so its step is 1.
    ps = [knob(b, "ValToStr_101", -12, 12, 0, 1, typ=BAND) for b in bands]
    ps.append(knob("Level", "ValToStr_070", -12, 12, 0, 1, typ=BAND))
    return Model(name, en, cn, ps, classify="Graphic")


EQ = [
    graphic("Graphic 7", ["100Hz", "200Hz", "400Hz", "800Hz", "1.6kHz", "3.2kHz", "6.4kHz"],
            "Seven-band graphic EQ.", "七段图示均衡器。"),
    graphic("Graphic 10", ["31Hz", "62Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz", "16kHz"],
            "Ten-band graphic EQ.", "十段图示均衡器。"),
    graphic("Bass Graphic", ["50Hz", "120Hz", "400Hz", "800Hz", "4.5kHz", "10kHz"],
            "Six-band graphic EQ voiced for bass.", "为贝斯调校的六段图示均衡器。"),
    Model("Parametric EQ", "Four-band parametric EQ with shelving ends.", "两端带搁架的四段参量均衡器。",
          [lst("Low Type", "ValToStr_141", 1), knob("Low Freq", "ValToStr_142", 20, 1000, 100, 1), knob("Low Gain", "ValToStr_070", -15, 15, 0, 0.1),
           lst("Low Mid Type", "ValToStr_143", 1), knob("Low Mid Freq", "ValToStr_144", 100, 4000, 500, 1),
           knob("Low Mid Gain", "ValToStr_070", -15, 15, 0, 0.1), lst("High Mid Type", "ValToStr_145", 1),
           knob("High Mid Freq", "ValToStr_147", 500, 10000, 2000, 10), knob("High Mid Gain", "ValToStr_070", -15, 15, 0, 0.1),
           lst("High Type", "ValToStr_146", 1), knob("High Freq", "ValToStr_156", 1000, 20000, 8000, 10),
           knob("High Gain", "ValToStr_070", -15, 15, 0, 0.1)], classify="Parametric"),
    Model("Studio EQ", "Console-style EQ with stepped frequencies.", "调音台风格均衡器，频率为分档选择。",
          [lst("Bass Freq", "ValToStr_097", 1), lst("Bass Shape", "ValToStr_098"), knob("Bass", "ValToStr_101", -15, 15, 0, 0.5),
           lst("Mid Freq", "ValToStr_099", 1), knob("Mid", "ValToStr_101", -15, 15, 0, 0.5), lst("Treble Freq", "ValToStr_100", 1),
           knob("Treble", "ValToStr_101", -15, 15, 0, 0.5), lst("Presence Freq", "ValToStr_103", 2),
           knob("Presence", "ValToStr_101", -15, 15, 0, 0.5)], classify="Parametric"),
    Model("Tilt EQ", "One-knob tilt between dark and bright.", "单旋钮在暗与亮之间倾斜。",
          [knob("Tilt", "", -10, 10, 0, 0.1), knob("Center", "ValToStr_072", 200, 4000, 800, 10), level()], classify="Parametric"),
    Model("Mid Focus EQ", "Sweepable mid boost for leads.", "可扫频的中频提升，适合独奏。",
          [knob("Freq", "ValToStr_107", 200, 4000, 800, 10), knob("Gain", "ValToStr_070", -15, 15, 3, 0.1), knob("Q", "", 0.5, 10, 1.4, 0.1)],
          classify="Parametric"),
    Model("Cut Filter", "Low and high cut filters to tame the ends.", "用于收敛两端频段的低切与高切滤波。",
          [low_cut(60), high_cut(10000), level()], classify="Filter"),
    Model("Acoustic Sim", "Turns an electric guitar into an acoustic body sound.", "把电吉他变成原声琴箱音色。",
          [lst("Body", "ValToStr_069"), knob("Top", "", 0, 10, 5, 0.1), knob("Body Level", "", 0, 10, 5, 0.1), level()],
          classify="Filter"),
    Model("Radio EQ", "Old radio and telephone voicing.", "老式收音机与电话音色。",
          [lst("Microphone", "ValToStr_096"), knob("Freq", "ValToStr_106", 300, 3000, 1200, 10), level()], classify="Filter"),
]

# --- MOD -------------------------------------------------------------------------------------------

def sync_rate_model(name, en, cn, extra, classify):
    # The Sync switch (position 1) turns Rate (position 0) into a note value of the tempo.
    return Model(name, en, cn, [knob("Rate", "ValToStr_032", 0.1, 10, 2, 0.1, SyncDefault="4"), switch("Sync", sync=0),
                                *extra], classify=classify)


MOD = [
    sync_rate_model("Silk Chorus", "Lush stereo chorus.", "丰满的立体声合唱。",
                    [knob("Depth", "ValToStr_163", 0, 100, 50), mix(), lst("Output", "ValToStr_111", 1)], "Chorus"),
    sync_rate_model("Wide Chorus", "Subtle widening chorus.", "细腻的展宽合唱。",
                    [knob("Delay", "ValToStr_130", 1, 30, 7), knob("Spread", "ValToStr_165", 0, 360, 180, 1), mix()], "Chorus"),
    sync_rate_model("Triple Chorus", "Three-voice chorus with phase offsets.", "带相位偏移的三声部合唱。",
                    [lst("LFO Phase", "ValToStr_077", 2), knob("Depth", "ValToStr_163", 0, 100, 60), mix()], "Chorus"),
    sync_rate_model("Chorus Vibe", "Chorus or vibrato from one circuit.", "同一电路可切换合唱或颤音。",
                    [lst("Mode", "ValToStr_112"), knob("Depth", "ValToStr_163", 0, 100, 50), mix()], "Chorus"),
    sync_rate_model("Jet Flanger", "Sweeping jet flanger.", "喷气机般的镶边扫频。",
                    [knob("Depth", "ValToStr_163", 0, 100, 70), knob("Feedback", "ValToStr_163", 0, 100, 60), mix()], "Flanger"),
    sync_rate_model("Through Zero", "Tape-style through-zero flanger.", "磁带风格过零镶边。",
                    [knob("Depth", "ValToStr_163", 0, 100, 80), lst("Polarity", "ValToStr_166"), mix()], "Flanger"),
    sync_rate_model("Phase 4", "Four-stage phaser.", "四级移相器。",
                    [lst("Stages", "ValToStr_127"), knob("Feedback", "ValToStr_163", 0, 100, 30), mix()], "Phaser"),
    sync_rate_model("Warm Phase", "Warm, slow-sweeping phaser.", "温暖、扫频缓慢的移相。",
                    [lst("Script", "ValToStr_007", 1), knob("Depth", "ValToStr_163", 0, 100, 60), mix()], "Phaser"),
    sync_rate_model("Stage Phaser", "Multi-stage phaser with stereo phase.", "带立体声相位的多级移相器。",
                    [lst("Stages", "ValToStr_149", 1), knob("Stereo Phase", "ValToStr_164", 0, 180, 90, 1), mix()], "Phaser"),
    sync_rate_model("Opto Tremolo", "Smooth optical tremolo.", "平滑的光电颤音。",
                    [knob("Depth", "ValToStr_163", 0, 100, 60), lst("Wave", "ValToStr_113"), level()], "Tremolo"),
    sync_rate_model("Harmonic Trem", "Harmonic tremolo that splits lows and highs.", "高低频交替的谐波颤音。",
                    [knob("Depth", "ValToStr_163", 0, 100, 70), knob("Crossover", "ValToStr_144", 200, 2000, 700, 10), level()], "Tremolo"),
    sync_rate_model("Pan Trem", "Stereo auto-pan tremolo.", "立体声自动声像颤音。",
                    [knob("Depth", "ValToStr_163", 0, 100, 80), lst("Wave", "ValToStr_076", 1), knob("Pan", "ValToStr_117", -50, 50, 0, 1)],
                    "Tremolo"),
    sync_rate_model("Deep Vibrato", "True pitch vibrato.", "真正的音高颤音。",
                    [knob("Depth", "ValToStr_163", 0, 100, 50), lst("Range", "ValToStr_120", 1), level()], "Vibrato"),
    Model("Rotary", "Rotating speaker with slow and fast speeds.", "带快慢两档的旋转扬声器。",
          [lst("Speed", "ValToStr_082"), knob("Horn Rate", "ValToStr_032", 0.5, 10, 6, 0.1), knob("Drum Rate", "ValToStr_032", 0.1, 8, 5, 0.1),
           knob("Mic Angle", "ValToStr_165", 0, 180, 90, 1), knob("Drive", "", 0, 10, 2, 0.1), mix(default=100)], classify="Rotary"),
    Model("Photo Vibe", "Throbbing photocell vibe.", "脉动的光敏电阻 Vibe。",
          [knob("Speed", "ValToStr_152", 0.09, 10, 3, 0.01), knob("Intensity", "ValToStr_163", 0, 100, 70), lst("Mode", "ValToStr_112"),
           level()], classify="Vibrato"),
    Model("Step Slicer", "Rhythmic volume slicer in note values.", "按音符时值切片的节奏音量效果。",
          [knob("Pattern", "0x99999999", 0, 10, 7, 1), knob("Depth", "ValToStr_163", 0, 100, 100), lst("Steps", "ValToStr_149", 3)],
          classify="Tremolo"),
    Model("Detune Chorus", "Pitch-detuned chorus without an LFO.", "不使用 LFO 的失谐合唱。",
          [knob("Detune", "ValToStr_088", -50, 50, 12, 1), knob("Delay", "ValToStr_130", 1, 30, 12), lst("Mode", "ValToStr_027", 1), mix()],
          classify="Chorus"),
    Model("Envelope Phaser", "Phaser swept by your picking.", "由拨弦力度驱动扫频的移相器。",
          [knob("Sensitivity", "", 0, 10, 5, 0.1), lst("Direction", "ValToStr_075"), lst("Response", "ValToStr_151", 1), mix()],
          classify="Phaser"),
]
MOD_FILL = [("Chorus", "合唱"), ("Flanger", "镶边"), ("Phaser", "移相"), ("Tremolo", "颤音"), ("Vibrato", "音高颤音")]
MOD_WORDS = ["Glass", "Velour", "Mercury", "Orbit", "Halo", "Prism", "Ripple", "Tide", "Aurora", "Nimbus", "Lumen"]
for i, w in enumerate(MOD_WORDS):
    cls, cls_cn = MOD_FILL[i % len(MOD_FILL)]
    MOD.append(sync_rate_model("%s %s" % (w, cls), "%s with a %s character." % (cls, w.lower()), "带有独特色彩的%s效果。" % cls_cn,
                               [knob("Depth", "ValToStr_163", 0, 100, 50), lst("Wave", "ValToStr_076", i % 6), mix()], cls))
assert len(MOD) == 29, len(MOD)

# --- DLY -------------------------------------------------------------------------------------------

def delay(name, en, cn, extra, classify, max_ms=2000, default_ms=400):
    # Time (0) follows the tempo when the Sync switch (3) is on.
    return Model(name, en, cn, [knob("Time", "ValToStr_025", 1, max_ms, default_ms, 1, SyncDefault="4"),
                                knob("Feedback", "ValToStr_163", 0, 100, 35), mix(default=35), switch("Sync", sync=0), *extra],
                 classify=classify, signal=2)


DLY = [
    delay("Digital Delay", "Clean, precise digital delay.", "干净精准的数字延迟。", [], "Digital"),
    delay("Analog Delay", "Warm delay that darkens with every repeat.", "温暖、逐渐变暗的模拟延迟。",
          [knob("Mod", "ValToStr_163", 0, 100, 20), lst("Bandwidth", "ValToStr_038", 1)], "Analog", 900, 350),
    delay("Tape Echo", "Wobbly tape echo with multiple heads.", "带多个磁头、略带摇晃感的磁带回声。",
          [lst("Heads", "ValToStr_127"), knob("Wow", "ValToStr_163", 0, 100, 20), knob("Age", "", 0, 10, 3, 0.1)], "Tape", 1200),
    delay("Slapback", "Short rockabilly slapback.", "短促的山区摇滚回击延迟。",
          [knob("Pre Delay", "ValToStr_150", 0, 300, 0)], "Digital", 300, 110),
    delay("Reverse Delay", "Backwards echoes that swell in.", "逐渐涌入的反向回声。",
          [lst("Direction", "ValToStr_031", 1)], "Special"),
    delay("Ping Pong", "Stereo delay bouncing left and right.", "左右来回弹跳的立体声延迟。",
          [knob("Spread", "ValToStr_164", 0, 180, 180, 1), lst("Output", "ValToStr_111", 1)], "Digital"),
    delay("Lo-Fi Echo", "Crunchy, band-limited echo.", "带宽受限、颗粒粗糙的回声。",
          [lst("Bandwidth", "ValToStr_038", 2), lst("Microphone", "ValToStr_096", 1)], "Special"),
    delay("Mod Delay", "Delay with chorus-like modulation.", "带合唱般调制的延迟。",
          [knob("Mod Rate", "ValToStr_032", 0.1, 10, 1, 0.1), lst("Mode", "ValToStr_027")], "Digital"),
    delay("Dual Delay", "Two delays in series or parallel.", "可串联或并联的双延迟。",
          [knob("Time 2", "ValToStr_025", 1, 2000, 600, 1), knob("Pan", "ValToStr_117", -50, 50, 0, 1)], "Digital"),
    delay("Ducking Delay", "Delay that steps back while you play.", "演奏时自动退后的闪避延迟。",
          [knob("Threshold", "ValToStr_057", -96, 0, -30, 1), knob("Release", "ValToStr_040", 10, 2000, 300)], "Special"),
    delay("Shimmer Delay", "Delay with octave-up repeats.", "重复音为高八度的延迟。",
          [lst("Shift", "ValToStr_173", 28), knob("Tone", "ValToStr_034", 1000, 12000, 6000, 10)], "Special"),
    delay("Filter Delay", "Repeats through a sweeping filter.", "重复音通过扫频滤波器。",
          [lst("Filter", "ValToStr_042"), knob("Cutoff", "ValToStr_078", 100, 8000, 1500, 10)], "Special"),
    delay("Sweep Echo", "Echo with an LFO-swept tone.", "音色随 LFO 扫动的回声。",
          [knob("Sweep Rate", "ValToStr_152", 0.09, 10, 0.8, 0.01), lst("Slope", "ValToStr_095", 1)], "Analog"),
    delay("Multi Tap", "Four taps with rhythmic spacing.", "四个节奏间隔的抽头延迟。",
          [lst("Taps", "ValToStr_127", 3), knob("Spacing", "ValToStr_064", 0, 500, 120)], "Digital"),
    delay("Glitch Delay", "Stuttering, sliced repeats.", "断续切片的重复音。",
          [lst("Slice", "ValToStr_174"), knob("Smear", "ValToStr_043", 0, 10, 0, 0.5)], "Special"),
    delay("Vintage Echo", "Dark echo with a tube preamp.", "带电子管前级的暗色回声。",
          [lst("Era", "ValToStr_050"), knob("Input Trim", "ValToStr_167", -20, 20, 0, 0.5)], "Tape", 1000),
]
DLY_WORDS = ["Canyon", "Harbour", "Comet", "Lagoon", "Meadow", "Summit", "Valley", "Quarry", "Beacon",
             "Delta", "Fjord", "Glacier", "Lantern", "Mesa", "Prairie", "Tundra"]
for i, w in enumerate(DLY_WORDS):
    cls = ["Digital", "Analog", "Tape", "Special"][i % 4]
    cn = {"Digital": "数字", "Analog": "模拟", "Tape": "磁带", "Special": "特殊"}[cls]
    DLY.append(delay("%s Echo" % w, "%s delay with a %s colour." % (cls, w.lower()), "带有独特色彩的%s延迟。" % cn,
                     [knob("Tone", "ValToStr_034", 1000, 12000, 5000 + 500 * (i % 8), 10)], cls))
assert len(DLY) == 32, len(DLY)

# --- RVB -------------------------------------------------------------------------------------------

def reverb(name, en, cn, extra, classify):
    return Model(name, en, cn, [knob("Decay", "", 0.1, 20, 2.5, 0.1), knob("Pre Delay", "ValToStr_064", 0, 500, 20),
                                knob("Low Cut", "ValToStr_033", 20, 1000, 100, 1), knob("High Cut", "ValToStr_034", 1000, 12000, 7000, 10),
                                mix(default=30), *extra], classify=classify, signal=2)


RVB = [
    reverb("Room", "Small, natural room.", "自然的小房间。", [lst("Size", "ValToStr_175", 0)], "Room"),
    reverb("Hall", "Large concert hall.", "大型音乐厅。", [lst("Character", "ValToStr_049")], "Hall"),
    reverb("Plate", "Bright studio plate.", "明亮的录音室板式混响。", [knob("Diffusion", "ValToStr_163", 0, 100, 70)], "Plate"),
    reverb("Spring", "Twangy amp spring tank.", "音箱里弹簧混响的“嘣嘣”声。", [lst("Springs", "ValToStr_127", 2), lst("Tank", "ValToStr_120")],
           "Spring"),
    reverb("Chamber", "Echo chamber with a warm tail.", "尾音温暖的回声室。", [lst("Size", "ValToStr_175", 1)], "Room"),
    reverb("Church", "Long stone church tail.", "石质教堂的长尾音。", [knob("Early Level", "ValToStr_126", -20, 20, 0, 0.5)], "Hall"),
    reverb("Shimmer", "Octave-up shimmer reverb.", "高八度微光混响。", [lst("Shift", "ValToStr_173", 28), knob("Shimmer", "ValToStr_163", 0, 100, 50)],
           "Ambient"),
    reverb("Cloud", "Huge ambient wash.", "巨大的氛围铺底。", [knob("Mod", "ValToStr_163", 0, 100, 40)], "Ambient"),
    reverb("Velvet Verb HQ", "High-quality dense reverb with a velvety tail.", "高品质高密度混响，尾音如丝绒般细腻。",
           [knob("Density", "ValToStr_163", 0, 100, 80), lst("Size", "ValToStr_175", 2)], "Ambient"),
    reverb("Gated Reverb", "Eighties gated reverb for drums and stabs.", "八十年代风格门限混响。",
           [knob("Gate Time", "ValToStr_065", 50, 1000, 250), knob("Threshold", "ValToStr_057", -96, 0, -40, 1)], "Special"),
    reverb("Reverse Reverb", "Reverb that swells backwards into the note.", "反向涌入音符的混响。",
           [knob("Length", "ValToStr_065", 100, 2000, 600)], "Special"),
    reverb("Ducked Hall", "Hall reverb that ducks under your playing.", "在演奏时自动闪避的大厅混响。",
           [knob("Threshold", "ValToStr_057", -96, 0, -35, 1), knob("Release", "ValToStr_115", 10, 1000, 300)], "Hall"),
    reverb("Swell Verb", "Reverb with a slow volume swell.", "带缓慢音量渐起的混响。", [knob("Rise", "ValToStr_136", 10, 2000, 500)], "Ambient"),
]

# --- Routing and volume blocks ---------------------------------------------------------------------------

FX_SND = [Model("FX Send", "Sends the signal to the effects loop output.", "将信号发送到效果回路输出。",
                [knob("Send Level", "ValToStr_116", -61, 12, 0, 0.5)], single=True)]
FX_RTN = [Model("FX Return", "Returns the effects loop into the chain.", "将效果回路信号返回到效果链。",
                [knob("Return Level", "ValToStr_116", -61, 12, 0, 0.5), lst("Mode", "ValToStr_148", 2), knob("Pan", "ValToStr_117", -50, 50, 0, 1)])]
FX_LOOP = [Model("FX Loop", "Effects loop: send and return in one block.", "效果回路：一个模块内完成发送与返回。",
                 [knob("Send", "ValToStr_116", -61, 12, 0, 0.5), knob("Return", "ValToStr_116", -61, 12, 0, 0.5), mix(default=100),
                  lst("Phase Invert", "ValToStr_036"), lst("Mode", "ValToStr_148", 2), lst("Return From", "ValToStr_154", 2)])]
VOL = [Model("Volume", "Volume pedal block.", "音量踏板模块。", [knob("Volume", "", 0, 100, 100, 1, typ=SLIDER)], single=True)]


# A patch names the capture of a slot by the model code 0x0F000000 + the capture slot (the patch
# record counts 0x0F000000 to 0x0F00001D as capture codes, 30 slots); no other model may use a
# code of that range.
CAPTURE_CODE_FIRST = 0x0F000000
CAPTURE_CODE_LAST = 0x0F00001D


def capture_models(prefix, count):
    return [Model("%s %d" % (prefix, i + 1), "Capture slot %d: a captured amp or pedal sound." % (i + 1),
                  "采样槽位 %d：捕捉到的音箱或单块音色。" % (i + 1),
                  [gain(default=5), tone("Bass"), tone("Middle"), tone("Treble"), knob("Output", "ValToStr_126", -20, 20, 0, 0.5)],
                  info_en="Create captures with the capture manager.", info_cn="请在采样管理中创建采样。",
                  code=CAPTURE_CODE_FIRST + i) for i in range(count)]


def is_capture_code(code):
    return CAPTURE_CODE_FIRST <= code <= CAPTURE_CODE_LAST


# ---------------------------------------------------------------------------------------------
# Categories: name, module, models, code base, info texts.

INFO = {
    "DYN": ("Place dynamics early in the chain.", "建议将动态效果放在效果链前端。"),
    "FREQ": ("Pitch effects track single notes best.", "移调类效果对单音的追踪效果最好。"),
    "WAH": ("Assign Position to an expression pedal.", "可将 Position 分配给表情踏板。"),
    "DRV": ("Stack a drive in front of a clean amp for more gain.", "在清音音箱前叠加过载可获得更多增益。"),
    "AMP": ("Pair the amp with a cabinet or IR.", "请为音箱头搭配箱体或 IR。"),
    "PRE AMP": ("A preamp has no power amp stage; pair it with a cabinet or IR.", "前级不含后级功放，请搭配箱体或 IR。"),
    "CAB": ("Move the microphone to change brightness.", "移动话筒位置可以改变明亮度。"),
    "IR": ("Impulse responses replace the cabinet block.", "脉冲响应可替代箱体模块。"),
    "EQ": ("Cut before you boost.", "先衰减，再提升。"),
    "MOD": ("Turn Sync on to follow the patch tempo.", "打开 Sync 以跟随音色的速度。"),
    "DLY": ("Turn Sync on to set Time in note values.", "打开 Sync 后以音符时值设置 Time。"),
    "RVB": ("Place reverb at the end of the chain.", "建议将混响放在效果链末端。"),
    "FX SND": ("Connect the send jack to your external effect.", "将发送插孔连接到外部效果器。"),
    "FX RTN": ("Connect your external effect to the return jack.", "将外部效果器连接到返回插孔。"),
    "FX LOOP": ("Use the loop for external pedals.", "可用效果回路接入外部单块。"),
    "VOL": ("Assign Volume to an expression pedal.", "可将 Volume 分配给表情踏板。"),
    "CATCH": ("Captures are stored in the processor's capture slots.", "采样保存在设备的采样槽位中。"),
    "CLONE": ("Captures are stored in the processor's capture slots.", "采样保存在设备的采样槽位中。"),
}


def categories(version):
    cats = [("DYN", DYN), ("FREQ", FREQ), ("WAH", WAH), ("DRV", DRV), ("AMP", AMP), ("PRE AMP", PRE), ("CAB", CAB),
            ("IR", IR), ("EQ", EQ), ("MOD", MOD), ("DLY", DLY), ("RVB", RVB), ("FX SND", FX_SND), ("FX RTN", FX_RTN),
            ("FX LOOP", FX_LOOP), ("VOL", VOL)]
    # The capture category (index 16): ten "CATCH" slots in the 1.0.6 catalogue, thirty "CLONE"
    # slots in the 1.0.7 one, matching the processor's capture slots of each firmware line.
    if version == "1.0.6":
        cats.append(("CATCH", capture_models("Vedo Dadez", 10)))
    else:
        cats.append(("CLONE", capture_models("Dodod Evuda", 30)))
    out = []
    used_codes = set()
    for index, (name, models) in enumerate(cats):
        info_en, info_cn = INFO[name]
        base = (index + 3) << 24
        next_code = 1
        taken = {m.code for m in models if m.code is not None}
        algs = []
        for m in models:
            code = m.code
            if code is None:
                # The capture codes are reserved for the capture slots, whatever the base.
                while (base | next_code) in taken or is_capture_code(base | next_code):
                    next_code += 1
                code = base | next_code
                next_code += 1
            assert code not in used_codes, (name, m.name)
            used_codes.add(code)
            algs.append(model_json(m, name, code, info_en, info_cn))
        out.append({"Name": name, "Index": str(index), "Alg": algs})
    return out


def check(catalog):
    names_seen = set()
    used = set()
    types = set()
    for cat in catalog:
        seen = set()
        capture = cat["Name"] in ("CATCH", "CLONE")
        for position, alg in enumerate(cat["Alg"]):
            code = int(alg["Code"])
            if capture:
                assert code == CAPTURE_CODE_FIRST + position, (cat["Name"], alg["Name"], hex(code))
            else:
                assert not is_capture_code(code), (cat["Name"], alg["Name"], hex(code))
            assert alg["Name"] not in seen, alg["Name"]
            seen.add(alg["Name"])
            knobs = alg["Widget"] if isinstance(alg["Widget"], list) else [alg["Widget"]]
            ids = [k["ID"] for k in knobs]
            assert len(ids) == len(set(ids)) and all(0 <= int(i) <= 24 for i in ids), alg["Name"]
            # Two controls of one name cannot be told apart on the knob panel.
            names = [k["Name"] for k in knobs]
            assert len(names) == len(set(names)), (alg["Name"], names)
            for k in knobs:
                code = k["Codeing"]
                used.add(code)
                types.add(k["Type"])
                assert k["Type"] in TYPES, (alg["Name"], k["Name"], k["Type"])
                if k["Type"] == str(BAND):
                    assert k["Step"] == "1", (alg["Name"], k["Name"])
                lo, hi, dv = float(k["DisplayMin"]), float(k["DisplayMax"]), float(k["DefaultValue"])
                assert lo <= dv <= hi, (alg["Name"], k["Name"])
                if code in LIST_SIZES:
                    assert 0 <= lo and int(hi) < LIST_SIZES[code], (alg["Name"], k["Name"])
                if "Sync" in k:
                    d = knobs[int(k["Sync"])]
                    assert k["Type"] == "3" and "SyncDefault" in d, alg["Name"]
        names_seen.add(cat["Name"])
    return used, types


def main():
    all_used = set()
    all_types = set()
    for version in ("1.0.6", "1.0.7"):
        catalog = categories(version)
        used, types = check(catalog)
        all_used |= used
        all_types |= types
        doc = {"PluginProperties": {"Modules": {"Catalog": catalog}}}
        path = os.path.join(OUT_DIR, "v%s_alg_data.json" % version)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path, ROOT))
    missing = (set(LIST_SIZES) | set(OTHER_CODES)) - all_used
    if missing:
        sys.exit("value-format codes never used: %s" % sorted(missing))
    if not TYPES <= all_types:
        sys.exit("control types never used: %s" % sorted(TYPES - all_types))


if __name__ == "__main__":
    main()
