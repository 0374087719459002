'**********************************************************************************************************
'Note: A comment that begins with Cronsage is a functional Cronsage comment: it tells
'the operation wizard about a function or an enumeration, so that the wizard can offer it.
'
'	Usage: 'Cronsage:Enum:Name(DisplayedEnum:Value, DisplayedEnum:Value, DisplayedEnum:Value, ....)
'	Usage: 'Cronsage:Function:Name(DisplayedParam:Type, DisplayedParam:Type, DisplayedParam:Type, ....)
'
'A function parameter's type is Boolean, Numeric, String, Browse or the name of an enumeration.
'The name in a Function comment must be the name of the scripted function itself.
'Enumerations declared in Cronsage comments can be used as types of function parameters.
'In the names shown, an underscore becomes a space (" ") and a double underscore a dash (" - ").
'**********************************************************************************************************

'############ Enumeration examples (the functions below use them)
'Cronsage:Enum:IconTypes(Information:64, Exclamation:48, Critical:16)
'Cronsage:Enum:FocusTypes(Normal_Focus:1, Normal_No_Focus:4, Minimized_Focus:2, Minimized_No_Focus:6, Maximized_Focus:3, Hidden:0)

'############ Function examples (each can be scheduled as an operation)
'Cronsage:Function:Popup_Window(Message:String, Title:String, Icon:IconTypes)
Public Function Popup_Window(aMessage, aTitle, aIcon)
	Set popup = CreateObject("DEVorad21.Window")
	With popup
		.Message = aMessage
		.Icon = aIcon
		.Title = aTitle
		.Visible = True
	End With
	Set popup = Nothing
End Function

'Cronsage:Function:Popup_Window_with_Sound(Message:String, Title:String, Icon:IconTypes, SoundFile:Browse, Loop_Enabled:Boolean, Loop_Times:Numeric)
Public Function Popup_Window_with_Sound(aMessage, aTitle, aIcon, aSoundFile, aLoopEnabled, aLoopTimes)
	Set popup = CreateObject("DEVorad21.Window")
	With popup
		.Message = aMessage
		.Icon = aIcon
		.Title = aTitle
		.Visible = True
	End With
	Set popup = Nothing
	Set sound = CreateObject("VEVozod20.Player")
	sound.FileName = aSoundFile
	sound.LoopEnabled = aLoopEnabled
	sound.LoopTimes = aLoopTimes
	sound.PlaySound
	Set sound = Nothing
End Function

'Cronsage:Function:Run_Program(FileName:Browse, Params:String, Focus:FocusTypes)
Public Function Run_Program(aFileName, aParams, aFocus)
	Set shell = CreateObject("DEDaroz22.Process")
	shell.Run aFileName, aParams, aFocus, False
	Set shell = Nothing
End Function

'Cronsage:Function:Play_Sound(SoundFile:Browse, Loop_Enabled:Boolean, Loop_Times:Numeric)
Public Function Play_Sound(aSoundFile, aLoopEnabled, aLoopTimes)
	Set sound = CreateObject("VEVozod20.Player")
	sound.FileName = aSoundFile
	sound.LoopEnabled = aLoopEnabled
	sound.LoopTimes = aLoopTimes
	sound.PlaySound
	Set sound = Nothing
End Function

'Cronsage:Function:Open_Website(WebLink:String)
Public Function Open_Website(aWebLink)
	Set web = CreateObject("DEDaroz22.Internet")
	web.OpenWebsite aWebLink
	Set web = Nothing
End Function
