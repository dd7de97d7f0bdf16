/* Every function refuses a wrong argument list with its usage lines. Nine
   arguments are more than any function takes. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
names = 'WavAllocTrac WavDropTrac WavQueryFile WavReadStereo WavWriteStereo',
        'WavReadMono WavWriteMono WavCopyTrac WavSinOsc WavWhiteNoiseOsc',
        'WavPinkNoiseOsc WavMute WavTestOsc WavFilterBand WavFilterHigh',
        'WavFilterLow WavReverb WavRevert WavEco WavPeek WavPoke WavPeak',
        'WavSeek WavAnalyze WavDyn WavAvg WavVocoder WavConv WavGraphEQ',
        'WavQueryAudio WavImport WavExport'
do i = 1 to words(names)
  call try word(names, i)'(1, 2, 3, 4, 5, 6, 7, 8, 9)'
end
/* The diagnostic entry has no usage text: its block ends without a newline. */
call try 'WavTest()'
say
exit
