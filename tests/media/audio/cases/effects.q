// audio_effect: the members of its effect units with their defaults, and
// their effect on what is heard. A low-pass at 2500 Hz leaves a tone of
// 440 Hz as it was and takes a tone of 12 kHz below a tenth of its level; the
// same tone without the filter, and with it disabled again, is heard whole.
INT done = 0
UINT32 ended = 0
DEFINE audio_effect Effected
METHOD on_complete()
PRINTLN "on_complete ", .filename, " low-pass ", .lowpass_enabled
done += 1
ended = ticks()
END
END
INSTANCE Effected fx
END
PRINTLN "defaults: chorus ", fx.chorus_enabled, " ", fx.chorus_drymix, " ", fx.chorus_delay, " ", fx.chorus_depth, " echo ", fx.echo_delay, " ", fx.echo_wetmix, " flange ", fx.flange_drymix, " ", fx.flange_wetmix
PRINTLN "defaults: lowpass ", fx.lowpass_enabled, " ", fx.lowpass_cutoff, " ", fx.lowpass_resonance, " reverb ", fx.reverb_wetmix, " ", fx.reverb_drymix, " sfxreverb ", fx.sfxreverb_preset, " ", fx.sfxreverb_reflectionslevel, " ", fx.sfxreverb_lfreference
PRINTLN "presets: ", audio_effect.preset_off, " ", audio_effect.preset_user, " ", audio_effect.preset_carpettedhallway, " ", audio_effect.preset_psychotic, " playing ", audio_effect.playing
STRING names[4]
names[0] = "tone12k.wav"
names[1] = "tone12k.wav"
names[2] = "tone440.wav"
names[3] = "tone12k.wav"
BOOL filtered[4]
filtered[1] = 1
filtered[2] = 1
INT step = 0
METHOD on_tick()
IF step == done && (step == 0 || ticks() - ended >= 300)
IF step == 4
system.quit()
RETURN
END IF
fx.lowpass_enabled = filtered[step]
fx.lowpass_cutoff = 2500
fx.filename = names[step]
fx.play()
step += 1
END IF
END
